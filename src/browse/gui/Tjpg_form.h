#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPrinter;
class QScrollArea;

// The picture window: one JPEG or PNG file, shown modally, enlarged by a left click and made
// smaller by a right click, printed scaled to the page from its "Drukuj" menu.
class Tjpg_form : public QDialog
{
    Q_OBJECT
public:
    explicit Tjpg_form(QWidget *parent = nullptr);

    // Reads the file; a file that is not a picture is reported ("Niepoprawna budowa pliku JPG").
    // With `fitToScreen` a picture larger than the screen's work area is made to fit it.
    bool load(const QString &fileName, bool fitToScreen);
    // Loads and shows the picture until the user closes the window.
    void showFile(const QString &fileName, bool fitToScreen);

    void zoom(double factor);
    // The picture, as large as the page allows without changing its proportions, centred at the top.
    void printTo(QPrinter &printer) const;

    const QImage &picture() const { return m_picture; }
    QSize shownSize() const { return m_shown; }
    // The space the window may take: the screen's work area.
    QRect workArea() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void print();
    void showPicture();

    QImage m_picture;
    QSize m_shown;
    QScrollArea *m_area;
    QLabel *m_label;
};
