#pragma once
// A TCP client connection whose events arrive inside DoEvents, the way the
// Winsock control delivered them through the message loop: nothing happens
// between two DoEvents calls, and every callback runs on the caller's thread.
//
//   - Connect() resolves RemoteHost (IPv4) and starts a non-blocking connect;
//     State() is sckConnecting until a later DoEvents fires onConnect (state
//     sckConnected) or onError (state sckError).
//   - SendData() queues bytes; DoEvents writes as much as the system takes and
//     fires onSendProgress(bytesSent, bytesRemaining) for each piece written.
//   - Received bytes collect in a buffer; DoEvents fires onDataArrival with the
//     buffer's size, and GetData() takes all of it. Bytes that arrived before
//     a failure are delivered before onError reports it.
//   - The peer closing fires onClose (state sckClosing); Close() always ends in
//     sckClosed.
//   - StartTls() turns the connected socket into a TLS client connection,
//     verifying the peer's certificate chain and its name (or IP address); it
//     never falls back to plaintext. Pending received plaintext is discarded.
// Failures of the calls themselves raise vb::VbError (40006 when the socket is
// not in a state for the call, 40020 when the host cannot be resolved).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tds::net {

enum SocketState : int {
    sckClosed = 0,
    sckOpen = 1,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,
    sckError = 9
};

class TcpSocket {
  public:
    TcpSocket();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    int State() const { return state_; }
    std::string RemoteHost;
    int RemotePort = 0;
    // The local address of the connection as dotted text ("" when not connected).
    std::string LocalIP() const;

    void Connect();
    void SendData(std::string_view bytes);
    std::string GetData();
    void Close();

    // TLS client handshake on the connected socket within `timeoutSeconds`.
    // `caFile` (may be empty) is trusted besides the system's authorities.
    // On failure returns false with a text naming the problem; the socket is
    // then closed.
    bool StartTls(const std::string& serverName, const std::string& caFile, int timeoutSeconds,
                  std::string& error);
    bool Encrypted() const;

    std::function<void()> onConnect;
    std::function<void()> onClose;
    std::function<void(long bytesTotal)> onDataArrival;
    std::function<void(int number, const std::string& description)> onError;
    std::function<void(long bytesSent, long bytesRemaining)> onSendProgress;

    // One pass over the socket's readiness: what DoEvents runs.
    void poll();

  private:
    struct Tls;
    void fail(int number, const std::string& description);
    void closeDescriptor();
    bool flushSend();
    // Reads what is there; false with `failure` set when the read failed.
    bool readAvailable(bool& peerClosed, std::string& failure);

    int fd_ = -1;
    int state_ = sckClosed;
    std::string sendQueue_;
    std::string received_;
    std::unique_ptr<Tls> tls_;
};

// Runs one poll pass over every live socket (DoEvents does this through its hook).
void pollSockets();

}  // namespace tds::net
