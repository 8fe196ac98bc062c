/*
 * Keeps handlers in maps keyed by command id and walks a list of targets to find one. Dispatch
 * asks QueryState first, so an update handler that disables a command also stops it from running.
 */
#include "framework/command_target.h"

#include <algorithm>

namespace quorvel {

void CCmdTarget::OnCommand(unsigned id, Handler handler) { m_handlers[id] = std::move(handler); }

void CCmdTarget::OnUpdateCommand(unsigned id, UpdateHandler handler) {
    m_updateHandlers[id] = std::move(handler);
}

bool CCmdTarget::Execute(unsigned id) const {
    auto it = m_handlers.find(id);
    if (it == m_handlers.end()) return false;
    it->second();
    return true;
}

bool CCmdTarget::Update(CCmdUI& ui) const {
    auto it = m_updateHandlers.find(ui.m_nID);
    if (it == m_updateHandlers.end()) return false;
    it->second(ui);
    return true;
}

CCmdUI CommandRoute::QueryState(unsigned id) const {
    CCmdUI ui(id);
    for (const CCmdTarget* target : m_targets)
        if (target->Update(ui)) return ui;
    // Reached only when no target has an update handler for id; an empty route therefore gives a
    // disabled command.
    ui.Enable(std::any_of(m_targets.begin(), m_targets.end(),
                          [id](const CCmdTarget* t) { return t->HasHandler(id); }));
    return ui;
}

bool CommandRoute::Dispatch(unsigned id) const {
    if (!QueryState(id).m_bEnabled) return false;
    for (const CCmdTarget* target : m_targets)
        if (target->Execute(id)) return true;
    // Reached when an update handler enabled the command but no target has a command handler for
    // it.
    return false;
}

}  // namespace quorvel
