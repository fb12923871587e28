#pragma once

namespace platform {

class Component;

// The per-frame calls, in the order the frame makes them: FixedUpdate each physics step,
// Update, LateUpdate.
enum class FramePhase { kFixedUpdate, kUpdate, kLateUpdate };
inline constexpr int kFramePhases = 3;

// Runs one frame phase's call on a stretch of components that are all of one type, in
// order. A null entry is a component that left the phase while it was running: skipped.
using PhaseRunner = void (*)(Component* const* first, Component* const* last);

// The runner for a type known only as Component: a virtual call per component.
template <FramePhase P>
void RunPhaseVirtually(Component* const* first, Component* const* last);

// The runner of T's call: a direct call per component, which the compiler can inline into
// the loop. Only for components whose type is exactly T.
template <class T, FramePhase P>
void RunPhaseOf(Component* const* first, Component* const* last);

}  // namespace platform
