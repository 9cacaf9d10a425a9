#pragma once

#include "app/katalog/rules/BarcodeSearch.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;

// "Kod kreskowy": a field for a barcode (typed, or read by a scanner that types) and the list
// "Wykonaj operację:" of what to do with the record found. Enter hands both to the main window;
// the window closes once that worked. Esc closes it.
class BarcodeWindow : public QDialog
{
    Q_OBJECT
public:
    static const QString kCaption; // "Kod kreskowy"

    // Gets the barcode and the chosen entry (0: "Wyszukaj w katalogu", then the programs) and
    // says whether it found what it looked for.
    using Handler = std::function<bool(const QString &barcode, int entry)>;

    explicit BarcodeWindow(QWidget *parent = nullptr);

    // Sets the field's rules ("CFG_BAR_KC") and the list, and shows the window.
    void open(const QString &barcodeKinds, const QStringList &operations, Handler handler);

    QLineEdit *field() const { return m_field; }
    QComboBox *operations() const { return m_operations; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enter();
    // The text as the field's rules let it stand.
    QString filtered(const QString &text) const;

    QString m_kinds; // "CFG_BAR_KC"
    bool m_clearOnKey = false;
    Handler m_handler;
    QLineEdit *m_field;
    QComboBox *m_operations;
};
