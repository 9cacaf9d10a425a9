#pragma once

#include <QDialog>

#include <memory>

class LMBrowser;
class vesk_files;
class zam_server;

// "Zamknięte zamówienia": the closed orders of the catalogue, one cell each (cell height 24, no
// start key). Double-clicking an order chooses it.
class TOknoListyZamowien : public QDialog
{
    Q_OBJECT
public:
    explicit TOknoListyZamowien(QWidget *parent = nullptr);
    ~TOknoListyZamowien() override;

    // The order text chosen, or `defaultText` when the window was closed otherwise.
    QString choose(vesk_files &catalogue, const QString &defaultText);

    LMBrowser *browser() const { return m_browser; }

private:
    std::unique_ptr<zam_server> m_source;
    LMBrowser *m_browser = nullptr;
    QString m_result;
};
