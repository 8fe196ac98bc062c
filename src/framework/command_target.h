#pragma once

#include <functional>
#include <map>
#include <vector>

namespace quorvel {

// The state an update handler gives one command: enabled or not, and a check mark if it sets one.
class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}

    void Enable(bool on = true) { m_bEnabled = on; }
    void SetCheck(int check = 1) {
        m_bCheckSet = true;
        m_nCheck = check;
    }

    unsigned m_nID;
    bool m_bEnabled = true;
    bool m_bCheckSet = false;
    int m_nCheck = 0;
};

// An object that carries out commands: a table of command handlers and one of update handlers.
class CCmdTarget {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    virtual ~CCmdTarget() = default;

    void OnCommand(unsigned id, Handler handler);
    void OnUpdateCommand(unsigned id, UpdateHandler handler);

    bool HasHandler(unsigned id) const { return m_handlers.contains(id); }
    bool HasUpdateHandler(unsigned id) const { return m_updateHandlers.contains(id); }
    // Runs the command's handler; false when this target has none.
    bool Execute(unsigned id) const;
    // Runs the command's update handler; false when this target has none.
    bool Update(CCmdUI& ui) const;

private:
    std::map<unsigned, Handler> m_handlers;
    std::map<unsigned, UpdateHandler> m_updateHandlers;
};

// The order in which targets are offered a command; the first with a handler takes it.
class CommandRoute {
public:
    void SetTargets(std::vector<const CCmdTarget*> targets) { m_targets = std::move(targets); }

    // The command's state: the first update handler along the route decides; without one a
    // command is enabled exactly when some target handles it.
    CCmdUI QueryState(unsigned id) const;
    // Carries the command out when its state is enabled; returns whether it ran.
    bool Dispatch(unsigned id) const;

private:
    std::vector<const CCmdTarget*> m_targets;
};

}  // namespace quorvel
