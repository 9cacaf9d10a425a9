#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The general bar code painter of reports, slips and labels: fifteen symbologies, each as its
// published standard has it. It works out the black rectangles; the caller fills them on its
// canvas.
//
// Types (a report element's "MODE=" value minus 1), check characters and accepted text:
//   0 Interleaved 2 of 5   digits; an odd count gets a leading "0"; no check digit
//   1 Industrial 2 of 5    digits; no check digit
//   2 Matrix 2 of 5        digits; no check digit
//   3 Code 39              0-9 A-Z space - . $ / + %; no check character
//   4 Code 39 extended     ASCII 0 .. 127; no check character
//   5 Code 128, set A      ASCII 0 .. 95; modulo 103 check
//   6 Code 128, set B      ASCII 32 .. 127; modulo 103 check
//   7 Code 128, set C      digits; an odd count gets a leading "0"; modulo 103 check
//   8 Code 93              0-9 A-Z space - . $ / + %; check characters C and K
//   9 Code 93 extended     ASCII 0 .. 127; check characters C and K
//  10 MSI (Modified Plessey) digits; one modulo 10 check digit
//  11 POSTNET              5, 9 or 11 digits; modulo 10 check digit; short bars half the height
//  12 Codabar              0-9 - $ : / . + between start and stop characters A-D (lower case taken
//                          as upper); without them at both ends the text is put between "A" and "A";
//                          no check character
//  13 EAN-8                7 digits (check digit computed) or 8 (check digit verified)
//  14 EAN-13               12 digits (check digit computed) or 13 (check digit verified)
// An empty text draws nothing in every symbology.
//
// Errors: "Barcode must be numeric" for a non-digit in a digits-only symbology, "Invalid Text len
// (EAN8)", "Invalid Text len (EAN13)" and "Invalid Text len (POSTNET)" for a length the symbology
// cannot take, "Barcode:Code93 bad Data <text>" for text plain Code 93 cannot encode, and in the
// same form ("Barcode:" symbology " bad Data <" text ">") for every other refused text, a wrong
// EAN check digit included; "Barcode: wrong BarcodeType" for a type outside 0 .. 14. Digits are
// checked before lengths.
class TBarcode
{
public:
    // The painter's type is a report element's "MODE=" value minus 1 (0 Interleaved 2 of 5 … 14 EAN-13).
    void setText(const QString &text); // single-byte text (Windows-1250 characters)
    void setType(int type);
    void setWidth(double w);
    void setHeight(double h);
    void setLeft(double x);
    void setTop(double y);

    QString text() const { return m_text; }
    int type() const { return m_type; }

    // The black rectangles of the symbol in device pixels inside (left, top, width, height), without
    // human-readable text. The box holds the symbol between the quiet zones its standard asks for
    // (ten modules for the 2 of 5 codes, Code 39, Code 93, Codabar and Code 128, twelve for MSI,
    // seven and eleven for EAN), so that no frame or cell line drawn beside the box is read as a
    // bar: the modules spread evenly over the width, cut to whole pixels and centred when they are
    // two pixels or wider, edges rounded to whole pixels (BarLayout). False for text the symbology
    // cannot encode, with errorString() the painter's error text.
    bool bars(QList<QRectF> &out);
    QString errorString() const;
    // The modules across the box in the last bars() drawn: the symbol's and its quiet zones'. A
    // width of this many times n pixels draws modules of exactly n pixels from the box's left edge.
    int modules() const { return m_modules; }

    // The painter's name in its error texts.
    static QString name() { return QStringLiteral("Barcode"); }

private:
    QString m_text;
    int m_type = 0;
    double m_width = 0;
    double m_height = 0;
    double m_left = 0;
    double m_top = 0;
    int m_modules = 0;
    QString m_error;
};
