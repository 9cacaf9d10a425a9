/*
 * Records the setup and gauge it is given, and runs a local event loop in runModal until finish
 * quits it.
 */
#include "session/jobs/ProgressView.h"

#include <QEventLoop>
#include <QTimer>

void EventLoopProgressView::configure(const Setup &setup)
{
    m_setup = setup;
    m_position = 0;
    // Without a gauge the maximum stays 0.
    m_maximum = setup.gaugeShown ? kGaugeMaximum : 0;
}

void EventLoopProgressView::setGauge(int position, int maximum)
{
    m_position = position;
    m_maximum = maximum;
}

void EventLoopProgressView::runModal(const std::function<void()> &started)
{
    QEventLoop loop;
    m_finished = false;
    m_loop = &loop;
    // The zero-delay timer fires from the loop, so started runs only once exec is serving events.
    QTimer::singleShot(0, &loop, started);
    if (!m_finished)
        loop.exec();
    m_loop = nullptr;
}

void EventLoopProgressView::finish()
{
    m_finished = true;
    if (m_loop)
        m_loop->quit();
}

void EventLoopProgressView::pressAbort()
{
    if (m_loop && m_setup.abortShown && m_setup.onAbort)
        m_setup.onAbort();
}
