#pragma once

#include <QLabel>

namespace quorvel {

// The status bar's idle text, drawn where the bar draws its prompts, so that the text stays put
// when a prompt takes its place.
class IdleLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvel
