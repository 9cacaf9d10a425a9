/*
 * Lets the user choose one closed order from a browser that is built afresh for each choose call.
 * The zam_server's chosen callback stores the order text and accepts the dialog, so exec returns
 * Accepted only through that callback or another accept. The browser and its source exist only
 * while choose runs.
 */
#include "circulation/gui/TOknoListyZamowien.h"

#include "circulation/zam_server.h"

#include "browse/gui/LMBrowser.h"
#include "session/catalogue/vesk_files.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TOknoListyZamowien::TOknoListyZamowien(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Zamknięte zamówienia"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(420, 360);
}

TOknoListyZamowien::~TOknoListyZamowien()
{
    // m_browser is null outside choose, so this delete matters only if the dialog is destroyed
    // while choose is still running.
    delete m_browser;
}

QString TOknoListyZamowien::choose(vesk_files &catalogue, const QString &defaultText)
{
    // The result is cleared first so an earlier choice cannot be returned.
    m_result.clear();
    m_source = std::make_unique<zam_server>(zam_server::closedOrdersCursor(catalogue.client()), [this](const QString &order) {
        // The text is stored before accept so that it is set once exec returns.
        m_result = order;
        accept();
    });
    m_browser = new LMBrowser(*m_source, false, std::nullopt, 24, this);
    layout()->addWidget(m_browser);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const bool chosen = exec() == QDialog::Accepted;
    // The browser is deleted before the source it refers to.
    delete m_browser;
    m_browser = nullptr;
    m_source.reset();
    return chosen ? m_result : defaultText;
}
