#pragma once

#include "session/jobs/ProgressView.h"
#include "session/widgets/BusyCursor.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// The small modal waiting window of a long operation: a gauge, a sunken panel with the text and,
// when the caller allows it, the "Przerwij" button. It sizes itself to the parts shown, stays on
// top, centres itself on its parent and shows the busy cursor while it is up; it cannot be closed
// under a running job.
class ProgressWindow : public QDialog, public ProgressView
{
public:
    static constexpr int kWidth = 205;
    static constexpr int kGaugeHeight = 19;
    static constexpr int kPanelHeight = 41;
    static constexpr int kPanelTop = 20; // below the gauge
    static constexpr int kButtonWidth = 95;
    static constexpr int kButtonHeight = 25;

    explicit ProgressWindow(QWidget *parent = nullptr);
    ~ProgressWindow() override;

    void configure(const Setup &setup) override;
    void setGauge(int position, int maximum) override;
    void runModal(const std::function<void()> &started) override;
    void finish() override;

    QProgressBar *gauge() const { return m_gauge; }
    QLabel *panel() const { return m_panel; }
    QPushButton *abortButton() const { return m_abort; }
    bool isRunning() const { return m_running; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void centreOnParent();

    QProgressBar *m_gauge = nullptr;
    QLabel *m_panel = nullptr;
    QPushButton *m_abort = nullptr;
    std::function<void()> m_onAbort;
    std::function<void()> m_started;
    bool m_running = false;
    std::optional<BusyCursor> m_busyCursor; // while the window is shown
};
