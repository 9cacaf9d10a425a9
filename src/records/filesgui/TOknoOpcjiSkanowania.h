#pragma once

#include "records/files/ScanSettings.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// The scanning window's options: how a page is scanned ("Skanuj bezpośrednio" or through the
// source's own settings, "Uruchom program sterownika") and the selection colour ("Zmień").
// "Zapisz" keeps them, "Odrzuć" drops them.
class TOknoOpcjiSkanowania : public QDialog
{
    Q_OBJECT
public:
    explicit TOknoOpcjiSkanowania(const ScanSettings &settings, QWidget *parent = nullptr);

    // The window over the settings; true (and the settings changed) after "Zapisz".
    static bool edit(ScanSettings &settings, QWidget *parent);

    // What the window holds now.
    ScanSettings settings() const;
    void setColour(int colour);
    QRadioButton *directButton() const { return m_direct; }
    QRadioButton *driverButton() const { return m_driver; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *discardButton() const { return m_discard; }
    QPushButton *changeButton() const { return m_change; }

private:
    void chooseColour();

    ScanSettings m_settings;
    QRadioButton *m_direct;
    QRadioButton *m_driver;
    QLabel *m_swatch;
    QPushButton *m_change;
    QPushButton *m_save;
    QPushButton *m_discard;
};
