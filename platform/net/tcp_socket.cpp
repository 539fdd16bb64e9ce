/*
 * Gives a non-blocking TCP socket, with optional TLS, the event style of the Winsock control.
 * Connect() starts a connection and SendData() only queues; the actual work is done by poll(),
 * which the DoEvents hook runs for every live socket. There a pending connection is completed, the
 * queue is flushed, input is read, and the callbacks are raised. StartTls() is the exception: it
 * blocks until the handshake ends. Once it succeeds, the same send and read paths go through
 * OpenSSL. Callbacks may change the state, so poll() checks it again after them.
 */
#include "platform/net/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/os/event_pump.h"
#include "platform/vb/vb_error.h"

namespace tds::net {

namespace {

// Constructors add to this list and destructors remove from it; it holds plain pointers and owns
// nothing.
std::vector<TcpSocket*>& liveSockets() {
    static std::vector<TcpSocket*> list;
    return list;
}

// One hook serves all sockets, so it is installed once, when the first socket is constructed.
void ensureHook() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        os::addDoEventsHook([] { pollSockets(); });
    }
}

// Drains OpenSSL's error queue into one line, joined by "; ". The entries are gone afterwards, so
// a second call returns an empty text.
std::string openSslErrors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text;
}

}  // namespace

// Owns the OpenSSL objects of one connection. Either pointer may still be null when a StartTls
// attempt ends early, hence the checks in the destructor.
struct TcpSocket::Tls {
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    ~Tls() {
        if (ssl) SSL_free(ssl);
        if (ctx) SSL_CTX_free(ctx);
    }
};

void pollSockets() {
    auto& live = liveSockets();
    // A callback may create or destroy sockets: walk by position, re-reading
    // the list (a socket that moved is polled at the next pass).
    for (std::size_t i = 0; i < live.size(); ++i) live[i]->poll();
}

TcpSocket::TcpSocket() {
    ensureHook();
    liveSockets().push_back(this);
}

TcpSocket::~TcpSocket() {
    auto& live = liveSockets();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    closeDescriptor();
}

// The local address is known to the kernel once a connection has been started; without a
// descriptor the result is empty.
std::string TcpSocket::LocalIP() const {
    if (fd_ < 0) return {};
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return text;
}

// Releases the connection but leaves state_ and received_ to the caller. The TLS objects go before
// the descriptor, since SSL_shutdown still needs it to send its closing message. That message is
// skipped in any state but connected, for example after an error.
void TcpSocket::closeDescriptor() {
    if (tls_ && tls_->ssl && state_ == sckConnected) SSL_shutdown(tls_->ssl);
    tls_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    sendQueue_.clear();
}

void TcpSocket::Connect() {
    if (state_ != sckClosed)
        throw vb::VbError(
            40006, "Wrong protocol or connection state for the requested transaction or request");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(RemotePort);
    if (RemoteHost.empty() || getaddrinfo(RemoteHost.c_str(), port.c_str(), &hints, &found) != 0 ||
        !found) {
        throw vb::VbError(40020, "Host not found: " + RemoteHost);
    }
    sockaddr_in target{};
    // The address is copied out so that the look-up list can be freed before anything below
    // throws.
    std::memcpy(&target, found->ai_addr, sizeof target);
    freeaddrinfo(found);

    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw vb::VbError(40020, std::string("Cannot open a socket: ") + std::strerror(errno));
    int one = 1;
    // Turns off Nagle's algorithm, so short command lines are not held back while waiting for
    // earlier data to be acknowledged.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    received_.clear();
    sendQueue_.clear();
    int r = ::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target);
    // An immediate success is treated like a pending one: the state stays connecting, and poll()
    // raises onConnect later, outside this call.
    if (r == 0 || errno == EINPROGRESS) {
        state_ = sckConnecting;
        return;
    }
    // The failure shows as the error event at the next DoEvents, as a refused
    // Winsock connection did.
    state_ = sckConnecting;
    int saved = errno;
    closeDescriptor();
    fd_ = -1;
    errno = saved;
    state_ = sckError;
    fail(10061, std::strerror(saved));
}

void TcpSocket::SendData(std::string_view bytes) {
    if (state_ != sckConnected)
        throw vb::VbError(
            40006, "Wrong protocol or connection state for the requested transaction or request");
    // Nothing is sent here. Several calls before the next poll() simply add up in the queue and go
    // out in order.
    sendQueue_.append(bytes);
}

std::string TcpSocket::GetData() {
    std::string out;
    // The swap hands over everything received and leaves the buffer empty in one step.
    out.swap(received_);
    return out;
}

// Unlike closeDescriptor(), this also drops unread data and returns the state to closed, which
// Connect() requires. It is needed after an error or a close by the peer before the object can be
// used again.
void TcpSocket::Close() {
    closeDescriptor();
    received_.clear();
    state_ = sckClosed;
}

bool TcpSocket::Encrypted() const {
    return tls_ && tls_->ssl;
}

// The state is set before the callback, so a handler already sees sckError and may call Close()
// itself.
void TcpSocket::fail(int number, const std::string& description) {
    state_ = sckError;
    if (onError) onError(number, description);
}

// Writes as much of the queue as the socket takes. True means poll() may go on to read, even if
// bytes remain queued for the next pass; false means the connection failed or a callback changed
// the state.
bool TcpSocket::flushSend() {
    while (!sendQueue_.empty()) {
        long written = 0;
        if (Encrypted()) {
            // SSL_get_error also looks at the thread's error queue, so entries left from an
            // earlier call would distort its verdict.
            ERR_clear_error();
            int n = SSL_write(tls_->ssl, sendQueue_.data(),
                              static_cast<int>(std::min<std::size_t>(sendQueue_.size(), 1 << 20)));
            if (n <= 0) {
                int e = SSL_get_error(tls_->ssl, n);
                // TLS may have to read before it can write. In both cases the queue is kept and
                // tried again at the next poll().
                if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) return true;
                fail(10054, "TLS write failed: " + openSslErrors());
                return false;
            }
            written = n;
        } else {
            // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it
            // SIGPIPE could end the process.
            ssize_t n = ::send(fd_, sendQueue_.data(), sendQueue_.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
                fail(10054, std::strerror(errno));
                return false;
            }
            written = n;
        }
        // Only what was accepted is removed: with 10 bytes queued and 4 written, 6 remain and
        // onSendProgress gets (4, 6).
        sendQueue_.erase(0, static_cast<std::size_t>(written));
        if (onSendProgress) onSendProgress(written, static_cast<long>(sendQueue_.size()));
        if (state_ != sckConnected) return false;  // the callback closed the socket
    }
    return true;
}

// Reads until nothing more is waiting and appends it to received_. No event is raised here: an end
// of stream goes back in peerClosed and an error in failure, so that poll() can deliver the data
// first.
bool TcpSocket::readAvailable(bool& peerClosed, std::string& failure) {
    char buffer[16384];
    for (;;) {
        if (Encrypted()) {
            ERR_clear_error();
            int n = SSL_read(tls_->ssl, buffer, sizeof buffer);
            if (n > 0) {
                received_.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            int e = SSL_get_error(tls_->ssl, n);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
            // The peer ended the TLS session properly, which counts as a close and not as a
            // failure.
            if (e == SSL_ERROR_ZERO_RETURN) {
                peerClosed = true;
                return true;
            }
            if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
                peerClosed = true;
                return true;
            }
            failure = "TLS read failed: " + openSslErrors();
            return false;
        }
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            peerClosed = true;
            return true;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        failure = std::strerror(errno);
        return false;
    }
}

void TcpSocket::poll() {
    if (fd_ < 0) return;
    if (state_ == sckConnecting) {
        // A pending connect makes the socket writable when it finishes, whether it succeeded or
        // not. The zero timeout keeps DoEvents from waiting here.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        int error = 0;
        socklen_t len = sizeof error;
        // Writability alone does not mean success; SO_ERROR holds the outcome of the connect.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len);
        if (error != 0) {
            closeDescriptor();
            fail(10061, std::strerror(error));
            return;
        }
        state_ = sckConnected;
        if (onConnect) onConnect();
        // The handler may have closed the socket or run into an error.
        if (state_ != sckConnected) return;
    }
    if (state_ != sckConnected) return;
    if (!flushSend()) return;
    std::size_t before = received_.size();
    bool peerClosed = false;
    std::string failure;
    const bool readOk = readAvailable(peerClosed, failure);
    // What arrived before a failure is delivered first, as it came.
    if (received_.size() > before && onDataArrival) {
        // Reports everything unread, not just the new part: 10 bytes left from before plus 5 new
        // ones give 15.
        onDataArrival(static_cast<long>(received_.size()));
    }
    if (!readOk) {
        // The data handler may already have closed the socket; then the read failure is no longer
        // reported.
        if (state_ == sckConnected) fail(10054, failure);
        return;
    }
    if (peerClosed && state_ == sckConnected) {
        // The state changes first, so onClose is raised once: later passes stop at the state check
        // above. The descriptor stays open until Close() or destruction.
        state_ = sckClosing;
        if (onClose) onClose();
    }
}

bool TcpSocket::StartTls(const std::string& serverName, const std::string& caFile,
                         int timeoutSeconds, std::string& error) {
    if (state_ != sckConnected || Encrypted()) {
        error = "The connection is not in a state to start TLS";
        return false;
    }
    // Nothing the server sent before the handshake may be read as if it had
    // come over the protected channel.
    received_.clear();
    // Kept local until the handshake succeeds. Encrypted() therefore stays false meanwhile, and a
    // failed attempt frees its objects on return.
    auto tls = std::make_unique<Tls>();
    tls->ctx = SSL_CTX_new(TLS_client_method());
    if (!tls->ctx) {
        error = "TLS is not available: " + openSslErrors();
        return false;
    }
    SSL_CTX_set_min_proto_version(tls->ctx, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(tls->ctx);
    if (!caFile.empty() && SSL_CTX_load_verify_locations(tls->ctx, caFile.c_str(), nullptr) != 1) {
        error = "The trusted certificate file " + caFile + " cannot be read";
        Close();
        return false;
    }
    // With SSL_VERIFY_PEER a client breaks off the handshake when the certificate does not verify,
    // including the name or address set below.
    SSL_CTX_set_verify(tls->ctx, SSL_VERIFY_PEER, nullptr);
    tls->ssl = SSL_new(tls->ctx);
    // A retried write may come from another address, since sendQueue_ can grow and move in
    // between; OpenSSL rejects that by default. Partial writes let flushSend() report progress
    // piece by piece.
    SSL_set_mode(tls->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_set_fd(tls->ssl, fd_);
    in_addr ip{};
    X509_VERIFY_PARAM* param = SSL_get0_param(tls->ssl);
    // An address is matched against the certificate's IP entries. A host name is matched as a name
    // and also sent as SNI, which does not allow literal addresses.
    if (inet_pton(AF_INET, serverName.c_str(), &ip) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(param, serverName.c_str());
    } else {
        SSL_set_tlsext_host_name(tls->ssl, serverName.c_str());
        X509_VERIFY_PARAM_set1_host(param, serverName.c_str(), 0);
    }
    // A timeout of zero or less is raised to one second.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, timeoutSeconds));
    for (;;) {
        ERR_clear_error();
        int r = SSL_connect(tls->ssl);
        if (r == 1) break;
        int e = SSL_get_error(tls->ssl, r);
        long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if ((e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) && left > 0) {
            pollfd p{fd_, static_cast<short>(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
            ::poll(&p, 1, static_cast<int>(std::min(left, 100L)));
            continue;
        }
        // A certificate problem is checked first, as it explains more than the general handshake
        // error it causes.
        long verify = SSL_get_verify_result(tls->ssl);
        if (verify != X509_V_OK) {
            error = std::string("The server's certificate failed verification: ") +
                    X509_verify_cert_error_string(verify);
        } else if (left <= 0) {
            error = "The TLS handshake timed out";
        } else {
            std::string detail = openSslErrors();
            error = "The TLS handshake failed" + (detail.empty() ? std::string() : ": " + detail);
        }
        Close();
        return false;
    }
    // From here on Encrypted() is true, and flushSend() and readAvailable() use the TLS branch.
    tls_ = std::move(tls);
    return true;
}

}  // namespace tds::net
