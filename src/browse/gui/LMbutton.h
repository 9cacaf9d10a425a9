#pragma once

#include "browse/AutoRepeat.h"

#include <QAbstractButton>
#include <QImage>
#include <QTimer>

// A small button beside the browser's cells (17 × 17, a glyph from the picture folder) that acts
// when the left mouse button goes down, not when it comes up.
class LMbutton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSize = 17;

    LMbutton(const QString &glyphFile, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }
    const QImage &glyph() const { return m_glyph; }

signals:
    // The button acts (LMdown).
    void acted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_glyph;
};

// A browser button that acts again and again while it is held (Tkeytimer: 50-millisecond ticks,
// the first repetition after about 550 milliseconds).
class LMrepeatable : public LMbutton
{
    Q_OBJECT
public:
    LMrepeatable(const QString &glyphFile, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stop();

    AutoRepeat m_repeat;
    QTimer m_keytimer;
};
