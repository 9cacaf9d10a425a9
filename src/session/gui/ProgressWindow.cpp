#include "session/gui/ProgressWindow.h"

#include "session/jobs/LongOperation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

ProgressWindow::ProgressWindow(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setModal(true);

    m_gauge = new QProgressBar(this);
    m_gauge->setGeometry(0, 0, kWidth, kGaugeHeight);
    m_gauge->setAlignment(Qt::AlignCenter);
    QPalette navy = m_gauge->palette();
    navy.setColor(QPalette::Highlight, QColor(0, 0, 128));
    m_gauge->setPalette(navy);
    QFont bold = m_gauge->font();
    bold.setPointSize(12);
    bold.setBold(true);
    m_gauge->setFont(bold);

    m_panel = new QLabel(this);
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setWordWrap(true);
    m_panel->setTextFormat(Qt::PlainText);

    // The button sits in the panel, which has no text when the button is shown.
    m_abort = new QPushButton(QStringLiteral("Przerwij"), m_panel);
    m_abort->setGeometry((kWidth - kButtonWidth) / 2, (kPanelHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
    m_abort->setAutoDefault(false);
    connect(m_abort, &QPushButton::clicked, this, [this] {
        if (m_onAbort)
            m_onAbort();
    });

    Setup idle;
    idle.caption = LongOperation::defaultCaption();
    configure(idle);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::configure(const Setup &setup)
{
    setWindowTitle(setup.caption.isEmpty() ? LongOperation::defaultCaption() : setup.caption);
    m_onAbort = setup.onAbort;

    m_gauge->setRange(0, kGaugeMaximum);
    m_gauge->setValue(0);
    m_gauge->setVisible(setup.gaugeShown);

    // The panel carries the text or the button; a window with neither still shows it, empty.
    const bool panelShown = !setup.gaugeShown || setup.abortShown || !setup.text.isEmpty();
    const int panelTop = setup.gaugeShown ? kPanelTop : 0;
    m_panel->setText(setup.abortShown ? QString() : setup.text);
    m_panel->setGeometry(0, panelTop, kWidth, kPanelHeight);
    m_panel->setVisible(panelShown);
    m_abort->setVisible(setup.abortShown);

    const int height = panelShown ? panelTop + kPanelHeight : kGaugeHeight;
    setFixedSize(kWidth, height);
}

void ProgressWindow::setGauge(int position, int maximum)
{
    // A range of 0..0 would turn the gauge into a busy indicator.
    const int top = std::max(maximum, 1);
    m_gauge->setRange(0, top);
    m_gauge->setValue(std::clamp(position, 0, top));
}

void ProgressWindow::runModal(const std::function<void()> &started)
{
    m_started = started;
    m_running = true;
    exec();
    m_running = false;
}

void ProgressWindow::finish()
{
    m_running = false;
    m_started = nullptr;
    done(QDialog::Accepted);
}

void ProgressWindow::reject()
{
    // Escape must not close the window under a running job.
    if (!m_running)
        QDialog::reject();
}

void ProgressWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnParent();
    if (!m_busyCursor)
        m_busyCursor.emplace(Qt::BusyCursor);
    // The job starts once the window is up; from the event loop, so that it gets painted first.
    QTimer::singleShot(0, this, [this] {
        if (!m_started)
            return;
        const std::function<void()> started = std::move(m_started);
        m_started = nullptr;
        started();
    });
}

void ProgressWindow::hideEvent(QHideEvent *event)
{
    m_busyCursor.reset();
    QDialog::hideEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    // Alt+F4 and the like are swallowed while a job runs.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ProgressWindow::centreOnParent()
{
    // Client areas, not frames: the frame's margins may be unknown until the window is mapped.
    QRect area;
    if (QWidget *owner = parentWidget())
        area = owner->window()->geometry();
    else if (QScreen *screen = this->screen())
        area = screen->availableGeometry();
    if (!area.isValid())
        return;
    QRect client = geometry();
    client.moveCenter(area.center());
    setGeometry(client);
}
