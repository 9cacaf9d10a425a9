#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LMBrowser;
class LMserwer;
class QLabel;

// The page of one tab: it holds the tab's browser once the tab was first shown (the browser is
// made then, at the size the page has), or a plain text where a tab's function is not there yet.
class SheetPage : public QWidget
{
    Q_OBJECT
public:
    explicit SheetPage(QWidget *parent = nullptr);
    ~SheetPage() override;

    // Makes the browser over the source (replacing one made before).
    LMBrowser *createBrowser(LMserwer &source, const std::optional<QString> &startKey, int cellHeight,
                             const QFont &font);
    void dropBrowser();
    LMBrowser *browser() const { return m_browser; }

    // Shows a text in place of a browser.
    void showText(const QString &text);

private:
    LMBrowser *m_browser = nullptr;
    QLabel *m_text = nullptr;
};
