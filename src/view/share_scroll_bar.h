#pragma once

#include <QScrollBar>
#include <QStyleOptionSlider>

namespace quorvel {

// A scroll bar whose thumb shows the visible share of the scrolled area, while a click on the
// shaft still moves by the page step, which may be much smaller.
class ShareScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

    // The length of the area shown, in the bar's units; 0 sizes the thumb by the page step.
    void SetVisibleLength(int length) {
        if (length == m_visible) return;
        m_visible = length;
        update();
    }
    int VisibleLength() const { return m_visible; }

protected:
    // The style sizes the thumb as page step to page step plus range.
    void initStyleOption(QStyleOptionSlider* option) const override {
        QScrollBar::initStyleOption(option);
        if (m_visible > 0) option->pageStep = m_visible;
    }

private:
    int m_visible = 0;
};

}  // namespace quorvel
