/*
 * Shows the scan options over a copy of the settings. The method buttons and the colour swatch
 * start from that copy, and the colour button changes the copy's colour at once. The method is
 * read from the buttons only when settings() is called. edit copies the result back to the
 * caller's settings only after Zapisz.
 */
#include "records/filesgui/TOknoOpcjiSkanowania.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TOknoOpcjiSkanowania::TOknoOpcjiSkanowania(const ScanSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("VESK - Skanowanie -dokumentu - Opcje"));
    auto *layout = new QVBoxLayout(this);

    auto *method = new QGroupBox(QStringLiteral("Sposób skanowania"), this);
    auto *methodLayout = new QVBoxLayout(method);
    m_direct = new QRadioButton(QStringLiteral("Skanuj bezpośrednio"), method);
    m_driver = new QRadioButton(QStringLiteral("Uruchom program sterownika"), method);
    methodLayout->addWidget(m_direct);
    methodLayout->addWidget(m_driver);
    (settings.method == ScanSettings::Method::DriverProgram ? m_driver : m_direct)->setChecked(true);
    layout->addWidget(method);

    auto *colour = new QGroupBox(QStringLiteral("Kolor zaznaczenia"), this);
    auto *colourLayout = new QHBoxLayout(colour);
    m_swatch = new QLabel(colour);
    m_swatch->setFixedSize(40, 20);
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setAutoFillBackground(true);
    m_change = new QPushButton(QStringLiteral("Zmień"), colour);
    // Not an auto-default button, so Enter presses Zapisz, the default button, rather than Zmień.
    m_change->setAutoDefault(false);
    colourLayout->addWidget(m_swatch);
    colourLayout->addStretch(1);
    colourLayout->addWidget(m_change);
    layout->addWidget(colour);
    // setColour paints m_swatch, so it can run only after the swatch exists.
    setColour(settings.selectionColour);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Zapisz"), this);
    m_discard = new QPushButton(QStringLiteral("Odrzuć"), this);
    m_save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_discard);
    layout->addLayout(buttons);

    connect(m_change, &QPushButton::clicked, this, &TOknoOpcjiSkanowania::chooseColour);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_discard, &QPushButton::clicked, this, &QDialog::reject);
}

void TOknoOpcjiSkanowania::setColour(int colour)
{
    // The colour is kept as the settings' single int, and the swatch is painted from its red,
    // green and blue parts.
    m_settings.selectionColour = colour;
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, QColor(m_settings.red(), m_settings.green(), m_settings.blue()));
    m_swatch->setPalette(palette);
}

void TOknoOpcjiSkanowania::chooseColour()
{
    const QColor chosen = QColorDialog::getColor(QColor(m_settings.red(), m_settings.green(), m_settings.blue()), this,
                                                 QStringLiteral("Kolor zaznaczenia"));
    // An invalid colour means the colour dialog was cancelled, and the colour stays as it was.
    if (chosen.isValid())
        setColour(ScanSettings::colourOf(chosen.red(), chosen.green(), chosen.blue()));
}

ScanSettings TOknoOpcjiSkanowania::settings() const
{
    ScanSettings settings = m_settings;
    // The colour comes from m_settings, already changed by setColour; the method is taken from the
    // radio buttons now.
    settings.method = m_driver->isChecked() ? ScanSettings::Method::DriverProgram : ScanSettings::Method::Direct;
    return settings;
}

bool TOknoOpcjiSkanowania::edit(ScanSettings &settings, QWidget *parent)
{
    TOknoOpcjiSkanowania window(settings, parent);
    // Closing the window or pressing Odrzuć leaves the caller's settings untouched.
    if (window.exec() != QDialog::Accepted)
        return false;
    settings = window.settings();
    return true;
}
