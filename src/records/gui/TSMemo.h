#pragma once

#include "records/gui/TLRichEdit.h"
#include "records/marker/MarkerText.h"

#include <functional>

class MarkerMenu;

// The marker text editor: a TLRichEdit that shows a MarkerTextModel, every marker in the marker
// font (the control's font, red and bold). Every edit goes through the model, and the control
// only shows what the model holds; the caret and the selection are taken back into the model
// after every move, so that neither ends inside a marker. The marker character opens the marker
// menu at the control's top-left corner. F1 to F12 go on to the window.
class TSMemo : public TLRichEdit
{
    Q_OBJECT
public:
    explicit TSMemo(QWidget *parent = nullptr);
    ~TSMemo() override;

    MarkerTextModel &model() { return m_model; }
    const MarkerTextModel &model() const { return m_model; }

    void addSequence(QChar code, const QString &display, bool repeatable, const QString &description);
    void setMarkerCharacter(QChar marker);
    void setValue(const QString &stored);
    QString value() const { return m_model.value(); }
    void setStoredCaret(int position);
    int storedCaret() const { return m_model.storedCaret(); }
    void setEditorReadOnly(bool readOnly);

    // Called after every change of the stored text, and when the control gains the focus.
    std::function<void()> onChange;
    std::function<void()> onEnter;

    // Opens the marker menu (typing the marker character does); the menu, once built.
    void openMarkerMenu();
    MarkerMenu *markerMenu() const { return m_menu; }

    bool canUndoEdit() const override;
    void undoEdit() override;
    void redoEdit() override;
    void cutSelection() override;
    void copySelection() override;
    void pasteClipboard() override;
    void deleteSelection() override;
    void selectEverything() override;
    bool hasSelectedText() const override;

    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Shows the model's texts and selection in the control.
    void showModel();
    // Takes the control's caret and selection into the model, and shows them as the model has them.
    void takeSelection();
    // After an edit: shows the model and reports the change when the stored text changed.
    void edited(bool changed);

    MarkerTextModel m_model;
    MarkerMenu *m_menu = nullptr;
    bool m_showing = false;
    // What the control shows: the visible text and which of it is in the marker font.
    QString m_shownText;
    std::vector<bool> m_shownMarkers;
};
