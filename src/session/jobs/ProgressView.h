#pragma once

#include <QString>

#include <functional>

class QEventLoop;

// The waiting window of a long operation, as the operation drives it. All calls come on the main
// thread.
class ProgressView
{
public:
    static constexpr int kGaugeMaximum = 1000;

    struct Setup {
        QString caption;          // the window caption
        QString text;             // the panel's text
        bool gaugeShown = false;  // a gauge 0..kGaugeMaximum at 0
        bool abortShown = false;  // the "Przerwij" button
        std::function<void()> onAbort; // what the button does
    };

    virtual ~ProgressView() = default;

    virtual void configure(const Setup &setup) = 0;
    virtual void setGauge(int position, int maximum) = 0;
    // Shows the view modally and returns once finish() has been called. `started` is called once,
    // from the view's event loop, when the view is up: the job starts then. The view shows the busy
    // cursor while it is up.
    virtual void runModal(const std::function<void()> &started) = 0;
    virtual void finish() = 0;
};

// The view without windows (the command-line tool, tests): an event loop that serves the job's
// hand-overs until the job has finished. It remembers what it was told.
class EventLoopProgressView : public ProgressView
{
public:
    void configure(const Setup &setup) override;
    void setGauge(int position, int maximum) override;
    void runModal(const std::function<void()> &started) override;
    void finish() override;

    const Setup &setup() const { return m_setup; }
    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    bool isUp() const { return m_loop != nullptr; }
    // Presses the "Przerwij" button, when it is shown.
    void pressAbort();

private:
    Setup m_setup;
    int m_position = 0;
    int m_maximum = 0;
    QEventLoop *m_loop = nullptr;
    bool m_finished = false;
};
