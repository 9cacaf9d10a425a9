#pragma once

// "Pomoc" → "Klawiatura": every key of the program on one page, the menus' commands with their
// keys (from the table of the window's controls) first, then the keys of the index, the edit
// window and the dialogs. Enter and Esc close it.
#include <QDialog>

class QTableWidget;

class KeyboardPage : public QDialog
{
    Q_OBJECT
public:
    explicit KeyboardPage(QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
};
