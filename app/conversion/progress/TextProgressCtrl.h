#pragma once
// A progress bar that paints itself: the done part in the highlight colour,
// the rest in the window colour, and its window text centred over both in
// the default GUI font, in the highlight text colour where it lies over the
// done part and in the window text colour over the rest. A range that is not
// greater than 0 paints nothing.

#include <QWidget>

#include <cstdint>
#include <string>

class CTextProgressCtrl : public QWidget {
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    void SetRange(std::int32_t lower, std::int32_t upper);
    void SetPos(std::int32_t position);
    void SetText(const std::string& text);
    std::int32_t Lower() const { return lower_; }
    std::int32_t Upper() const { return upper_; }
    std::int32_t Pos() const { return position_; }
    const QString& Text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t lower_ = 0;
    std::int32_t upper_ = 100;
    std::int32_t position_ = 0;
    QString text_;
};
