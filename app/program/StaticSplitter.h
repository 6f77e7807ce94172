#pragma once
// A static splitter of the main window: a fixed set of panes divided by
// splitter bars that are drawn where they are grabbed, 7 pixels wide with a
// raised edge on each side, so that a bar cannot be taken for a line of the
// drawing beside it. When the window grows or shrinks, the panes that carry
// a stretch share the change in proportion to their stretch; the others keep
// their size.

#include <QSplitter>

namespace mox::app {

class CStaticSplitter : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 7;

    CStaticSplitter(Qt::Orientation orientation, QWidget* parent);

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace mox::app
