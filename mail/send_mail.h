#pragma once
// clsSendMail: the component's own SMTP client. One instance describes one
// message at a time through its properties and sends it with Send(), which
// reports only through its four events.
//
// Setters never fail and show nothing: a value that fails its test leaves a
// fixed text in the instance's error collection (each text once, compared
// without regard to case), and Send() reports the whole collection through
// SendFailed and starts an empty one. Every failed Send raises SendFailed
// exactly once; a successful one raises SendSuccesful once.
//
// The connection: STARTTLS whenever the server offers it, with the server's
// certificate verified (a certificate that fails ends the send, nothing falls
// back to plaintext); a login over an unencrypted connection only when
// AllowPlainLogin is set. The password is only ever sent to the server: it is
// not logged, shown in a status text or stored in the settings store.
//
// The socket's events run only while Send or Connect waits (DoEvents).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_encodings.h"
#include "mail/server_failure.h"
#include "mail/smtp_reply.h"

namespace tds::net {
class TcpSocket;
}

namespace tds::mail {

class clsSendMail {
  public:
    clsSendMail();
    ~clsSendMail();
    clsSendMail(const clsSendMail&) = delete;
    clsSendMail& operator=(const clsSendMail&) = delete;

    // Properties (getter, setter), in the order of the class's interface.
    bool AsHTML() const { return asHtml_; }
    void AsHTML(bool NewValue) { asHtml_ = NewValue; }
    std::string Attachment() const;
    void Attachment(std::string_view NewValue);
    std::string BccRecipient() const { return joinList(bccList_); }
    void BccRecipient(std::string_view NewValue);
    std::string CcDisplayName() const { return joinList(ccNames_); }
    void CcDisplayName(std::string_view NewValue);
    std::string CcRecipient() const { return joinList(ccList_); }
    void CcRecipient(std::string_view NewValue);
    int ConnectRetry() const { return connectRetry_; }
    void ConnectRetry(int NewValue);
    int ConnectTimeout() const { return connectTimeout_; }
    void ConnectTimeout(int NewValue);
    const std::string& ContentBase() const { return contentBase_; }
    void ContentBase(std::string_view NewValue);
    const std::string& Delimiter() const { return delimiter_; }
    void Delimiter(std::string_view NewValue);
    int EmailAddressValidation() const { return emailValidation_; }
    void EmailAddressValidation(int NewValue);
    int EncodeType() const { return encodeType_; }
    void EncodeType(int NewValue);
    const std::string& from() const { return from_; }
    void from(std::string_view NewValue);
    const std::string& FromDisplayName() const { return fromDisplayName_; }
    void FromDisplayName(std::string_view NewValue);
    int MaxRecipients() const { return maxRecipients_; }
    void MaxRecipients(int NewValue);
    const std::string& Message() const { return message_; }
    void Message(std::string_view NewValue);
    int MessageTimeout() const { return messageTimeout_; }
    void MessageTimeout(int NewValue);
    const std::string& Password() const { return password_; }
    void Password(std::string_view NewValue) { password_ = NewValue; }
    bool PersistentSettings() const { return persistent_ != 0; }
    void PersistentSettings(bool NewValue);
    int Priority() const { return priority_; }
    void Priority(int NewValue);
    bool Receipt() const { return receipt_; }
    void Receipt(bool NewValue) { receipt_ = NewValue; }
    std::string Recipient() const { return joinList(toList_); }
    void Recipient(std::string_view NewValue);
    std::string RecipientDisplayName() const { return joinList(toNames_); }
    void RecipientDisplayName(std::string_view NewValue);
    const std::string& ReplyToAddress() const { return replyTo_; }
    void ReplyToAddress(std::string_view NewValue);
    const std::string& POP3Host() const { return pop3Host_; }
    void POP3Host(std::string_view NewValue);
    const std::string& SMTPHost() const { return smtpHost_; }
    void SMTPHost(std::string_view NewValue);
    int SMTPHostValidation() const { return hostValidation_; }
    void SMTPHostValidation(int NewValue);
    int SMTPPort() const { return smtpPort_; }
    void SMTPPort(int NewValue);
    const std::string& Subject() const { return subject_; }
    void Subject(std::string_view NewValue) { subject_ = NewValue; }
    bool UseAuthentication() const { return useAuthentication_; }
    void UseAuthentication(bool NewValue);
    bool UsePopAuthentication() const { return usePopAuthentication_; }
    void UsePopAuthentication(bool NewValue);
    const std::string& Username() const { return username_; }
    void Username(std::string_view NewValue);

    // Connection policy of this system (not stored in the settings store).
    // A login over a connection that is not encrypted.
    bool AllowPlainLogin = false;
    // A certificate file trusted besides the system's authorities (a
    // company's own certificate authority).
    std::string TrustedCertificateFile;
    // The POP3 server's port (110; tests use a port of their own).
    int POP3Port = 110;

    // Methods.
    bool Connect();
    void Disconnect();
    std::string GetContentType(std::string_view strFile, std::string_view strDefault) const;
    std::string GetIPAddress(std::string_view sHostName) const;
    std::string GetIPHost() const;
    bool IsValidEmailAddress(std::string_view AddressString) const;
    std::string MXQuery(std::string_view IPDomain);
    bool Ping(std::string& Address, std::string& RoundTripTime, std::string& DataSize,
              bool& DataMatch);
    void Send();
    void Shutdown() {}
    std::string DecodeBase64String(std::string_view str2Decode) const {
        return mail::DecodeBase64String(str2Decode);
    }

    // The message as Send would write it between DATA and its final ".",
    // without the dot-stuffing of the SMTP data, for the mailers that take a whole message (the
    // system's sendmail, the SSL mailer). Checks as Send does; on a failure returns false with the
    // collected texts in `failure` (and empties the collection).
    bool BuildMessageText(std::string& message, std::string& failure);

    // Events.
    std::function<void()> SendSuccesful;
    std::function<void(const std::string& Explanation)> SendFailed;
    std::function<void(const std::string& Status)> Status;
    std::function<void(int PercentComplete)> Progress;

    // Whether the last Send failed on its sender: missing or not an address,
    // or refused by the server outright (a permanent refusal of MAIL FROM).
    // Every later mail from that sender would fail the same way.
    bool SenderRefused() const { return senderRefused_; }
    // Whether the last Send failed on the server itself rather than on an
    // answer it gave: no connection could be made (refused, the host not
    // found, no answer to the connection), the server did not answer within
    // its time (it took the connection and stayed silent, or stopped
    // answering), or it ended the connection. The failure's text names the
    // server and the port. Every later mail to the same server would wait and
    // fail the same way.
    bool ServerUnreachable() const { return !failedServer_.empty(); }
    // That server, as the failure names it ("the SMTP server 127.0.0.1 on
    // port 25", or the POP3 server of the login before it); "" when none.
    const std::string& FailedServer() const { return failedServer_; }

    // Inspection (tests and the run's log).
    const std::vector<std::string>& errorTexts() const { return errors_; }
    const std::string& priorityText() const { return priorityText_; }
    int attachmentCount() const { return attachmentCount_; }
    const std::vector<AttachmentRef>& attachments() const { return attachments_; }
    long attachmentSizeTotal() const { return attachmentSizeTotal_; }
    const std::string& zoneText() const { return zoneText_; }
    bool messageIs8Bit() const { return message8Bit_; }
    bool IsValidHost(std::string_view text) const;
    static bool IsIPAddress(std::string_view text);
    std::string GetRFC822Date() const;
    std::string GetMessageID() const;
    long EstimateMessageSize() const;
    net::TcpSocket& socket() { return *sckMail_; }

    // The settings store's application name of the client.
    static constexpr const char* kSettingsApp = "Kestrum Mail Client";

  private:
    // Error collection.
    void AddMailError(std::string_view text);
    void RemoveMailError(std::string_view text);
    void RaiseMailFailure();
    void RaiseTimeoutFailure();

    std::vector<std::string> splitList(std::string_view value) const;
    std::string joinList(const std::vector<std::string>& list) const;
    static void StripControlChars(std::vector<std::string>& list);
    void ValidateAddressList(std::string_view listText, std::string_view errorText);
    void setHost(std::string_view NewValue, std::string& member, const char* key,
                 const char* errorText);
    std::string GetMailSetting(const char* key, const char* defaultValue) const;
    void SaveMailSetting(const char* key, std::string_view text) const;

    // Dialogue.
    bool ConnectToHost();
    bool connectAttempts();
    // The server (SMTP or POP3) the socket is made to, with its port.
    std::string currentServer() const;
    // `reason` with that server and how it failed; the send has then failed
    // on the server (ServerUnreachable).
    std::string serverFailed(const std::string& reason, ServerFailure how);
    // Ends the connection to a server that does not answer, without the QUIT
    // it would not answer either.
    void abandonConnection();
    bool negotiate();
    void CloseConnection();
    bool WaitForReply(const bool& flag, int seconds, bool reportTimeout);
    void letEventsRun();
    void sendCommand(std::string_view command);
    void onDataArrival();
    void handleReply(const std::string& reply);
    bool headerValuesClean();
    bool checkBeforeSend();
    bool writeMessage(const std::function<void(std::string_view)>& out, bool toSocket);
    bool SendAttachmentFile(const AttachmentRef& attachment, int encoding,
                            const std::function<void(std::string_view)>& out, bool toSocket);
    bool drainSocket();
    std::string addressHeader(const std::vector<std::string>& list,
                              const std::vector<std::string>& names) const;

    std::unique_ptr<net::TcpSocket> sckMail_;
    SmtpReplyReader replies_;

    std::vector<std::string> toList_, toNames_, ccList_, ccNames_, bccList_;
    std::string from_, fromDisplayName_, replyTo_, subject_, message_;
    std::vector<AttachmentRef> attachments_;
    long attachmentNameTotal_ = 0;
    long attachmentSizeTotal_ = 0;
    int attachmentCount_ = 0;
    int priority_ = 3;
    std::string delimiter_ = ";";
    std::string smtpHost_;
    int smtpPort_ = 25;
    bool useAuthentication_ = false;
    bool asHtml_ = false;
    std::string contentBase_;
    int connectTimeout_ = 40;
    int connectRetry_ = 4;
    int messageTimeout_ = 60;
    int persistent_ = 0;
    int encodeType_ = 0;
    int emailValidation_ = 1;
    int hostValidation_ = 3;
    bool receipt_ = false;
    int maxRecipients_ = 100;
    std::string zoneText_;
    std::vector<std::string> errors_;
    bool message8Bit_ = false;
    std::string username_, password_, priorityText_;
    bool usePopAuthentication_ = false;
    std::string pop3Host_;

    // Dialogue state.
    bool ReplyReceived = false;
    bool DataReady = false;
    bool LoginSupported = false;
    bool LoginAccepted = false;
    bool SocketConnected = false;
    // The connection was made, even if the server has ended it since: one
    // made and ended between two looks at the socket was still reached.
    bool ConnectionMade = false;
    bool Pop3Done = false;
    int Pop3Step = 0;
    bool SendAborted = false;
    bool KeepConnection = false;
    bool StartTlsOffered = false;
    bool AwaitingGreetingReply = false;  // EHLO: a refusal is answered with HELO
    bool EhloRefused = false;
    bool AwaitingSenderReply = false;  // MAIL FROM sent, its reply not yet read
    bool senderRefused_ = false;
    bool connecting_ = false;   // a connection to the server is being made
    std::string failedServer_;  // the server the last Send failed on, "" when none
    int loginChallenges_ = 0;
    bool failureRaised_ = false;  // one SendFailed per Send
    bool inPop3_ = false;
    bool quitSent_ = false;  // CloseConnection has sent QUIT and waits for its reply
    bool relatedFlag_ = false;
    bool ChunkSent = false;
    long EstimatedSize = 0;
    long BytesSent = 0;
    long BytesPending = 0;
    int LastPercent = 0;
};

}  // namespace tds::mail
