#pragma once

#include "browse/CellLayout.h"
#include "records/gui/my_editor.h"

#include <QImage>
#include <QPointer>
#include <QScrollArea>

#include <functional>

// The drawn content of a PANEL: the items the cell layout placed, on the background the markup
// chose; a click on a link, or on a picture with an action, hands the action on.
class PanelView : public QWidget
{
    Q_OBJECT
public:
    explicit PanelView(QWidget *parent = nullptr);
    void setContent(CellLayout::Content content, std::vector<QImage> images);
    const CellLayout::Content &content() const { return m_content; }
    std::function<void(const QString &action)> onAction;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    CellLayout::Content m_content;
    std::vector<QImage> m_images;
};

// PANEL: a scroll box showing the lines the host returns for Built with the variable (the SHOW
// programs' output) in the display markup of index entries, read as a panel reads it; a click on
// a link or a picture with an action sends Action with the name, "|" and the action. A refresh of
// the name asks again.
class ed_panel : public my_editor
{
    Q_OBJECT
public:
    ed_panel(QWidget *container, my_record &record, EditorHost &host, QString name, const QRect &rect);
    ~ed_panel() override;
    const QString &name() const { return m_name; }
    QScrollArea *box() const { return m_box; }
    PanelView *view() const { return m_view; }
    void refresh(const QString &name) override;

private:
    void ask();

    QString m_name;
    QPointer<QScrollArea> m_box;
    QPointer<PanelView> m_view;
};
