/*
 * Holds one tab's content in a vertical layout without margins. A browser is made on demand over a
 * source, replaced by each later createBrowser, and deleted by dropBrowser or the destructor. A
 * centred, wrapped label is made on the first showText and reused after that.
 */
#include "app/katalog/SheetPage.h"

#include "browse/gui/LMBrowser.h"

#include <QLabel>
#include <QVBoxLayout>

SheetPage::SheetPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

SheetPage::~SheetPage()
{
    dropBrowser(); // before whoever owns the source lets it go
}

LMBrowser *SheetPage::createBrowser(LMserwer &source, const std::optional<QString> &startKey, int cellHeight,
                                    const QFont &font)
{
    dropBrowser();
    m_browser = new LMBrowser(source, false, startKey, cellHeight, this);
    m_browser->setFont(font);
    layout()->addWidget(m_browser);
    return m_browser;
}

void SheetPage::dropBrowser()
{
    // Deleting a null pointer does nothing, so dropBrowser may run when no browser was made;
    // resetting to null keeps browser() and the next drop valid.
    delete m_browser;
    m_browser = nullptr;
}

void SheetPage::showText(const QString &text)
{
    // The label is made once; later calls only change its text.
    if (!m_text) {
        m_text = new QLabel(this);
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        layout()->addWidget(m_text);
    }
    m_text->setText(text);
}
