#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The server's end of a loopback connection, played by the test: it accepts connections, records
// every byte the client writes, and sends exactly the bytes the test gives it, either at once or,
// like a real server, only after the request they answer has arrived.
class ScriptedPeer
{
public:
    ScriptedPeer();
    ~ScriptedPeer();

    int port() const { return m_port; }

    // Waits for the client's next connection (the client connects in its constructor).
    bool acceptClient(int timeoutMs = 5000);
    // Accepts the next connection on another thread, for clients that talk in their constructor;
    // waitAccepted joins it.
    void acceptInBackground();
    bool waitAccepted();
    // Sends `answer` once `request` more bytes have arrived (in order with the other expectations).
    // The bytes themselves are checked by the test through take.
    void expect(const QByteArray &request, const QByteArray &answer);
    void send(const QByteArray &bytes);
    // Closes the accepted connection (the client sees the peer hang up).
    void closeClient();
    // Stops listening, so that connecting fails.
    void stopListening();

    // Waits until at least `size` bytes have arrived since the last take, then returns all of them.
    QByteArray take(int size, int timeoutMs = 5000);
    // Everything that arrived since the last take, after waiting briefly for stragglers.
    QByteArray takeAll(int settleMs = 50);

private:
    void readLoop(int fd);

    int m_listenFd = -1;
    int m_port = 0;
    int m_clientFd = -1;
    std::thread m_reader;
    std::thread m_acceptor;
    bool m_accepted = false;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QByteArray m_received;
    struct Step {
        qsizetype requestSize;
        QByteArray answer;
    };
    std::vector<Step> m_script;
    qsizetype m_unanswered = 0; // bytes received since the last scripted answer
};
