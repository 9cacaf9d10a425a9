#pragma once

#include "session/catalogue/DescriptionTypes.h"
#include "session/catalogue/RecordNumbers.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finding a record by the barcode of a copy ("Wyszukaj wg kodu kreskowego"): the barcode window's
// field and list, and how the copy id the server gives for a barcode is written before it is
// looked up in the copy index.
namespace BarcodeSearch {

// The copy id written by the pattern of the server parameter "CFG_EGZ_ID". The pattern is walked
// character by character: "A" (and "9", which counts as "A") takes the id's next character, "\"
// skips the id's next character, any other character is written as it stands. The walk ends at the
// pattern's end, or at an "A" or "\" when the id has no character left.
QString reshapeCopyId(const QString &pattern, const QString &copyId);
// The id to look up: reshaped on "VESK2" and "VESK3" catalogues, as it came on "VESK1" ones.
QString copyIdToLookUp(const QString &copyId, const QString &pattern, DatabaseType type);

// The barcode window's field: at most 13 characters; digits only, or letters and digits shown in
// upper case when the server parameter "CFG_BAR_KC" contains "K" or "C". The first key pressed
// after the window is shown clears the field.
class Field
{
public:
    static constexpr int kMaxLength = 13;

    explicit Field(const QString &barcodeKinds = {});

    bool acceptsLetters() const { return m_letters; }
    // The character as the field shows it, or a null character when the field does not take it.
    QChar accepted(QChar typed) const;

    // The window was shown: the next key clears the field first.
    void shown() { m_clearOnKey = true; }
    // Types text (one key, or a pasted text) into the field, dropping what it does not take.
    void type(const QString &typed);
    void setText(const QString &text);
    const QString &text() const { return m_text; }

private:
    bool m_letters = false;
    bool m_clearOnKey = false;
    QString m_text;
};

// The list "Wykonaj operację:": entry 0 "Wyszukaj w katalogu", then the programs whose call name
// begins with "BAR|", in the description's order.
class Operations
{
public:
    static Operations build(const QList<vesk_programm> &programs);

    const QStringList &captions() const { return m_captions; }
    // The program of a list entry (index into the description's programs); -1 for entry 0 or an
    // entry out of range.
    int programOf(int entry) const;

    // The text a barcode program runs with: its call name after "BAR|", with "%ID%" replaced by the
    // record key found and "%BAR%" by the barcode read.
    static QString callText(const vesk_programm &program, const QString &recordKey, const QString &barcode);

private:
    QStringList m_captions;
    QList<int> m_programs;
};

} // namespace BarcodeSearch
