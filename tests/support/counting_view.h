#pragma once

#include "framework/document.h"

namespace quorvel::testing {

// A view that counts what its document tells it.
class CountingView : public CView {
public:
    void OnUpdate(CView*, long) override { ++updates; }
    void OnInitialUpdate() override { ++initial; }
    int updates = 0;
    int initial = 0;
};

}  // namespace quorvel::testing
