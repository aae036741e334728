/*
 * Keeps a per-thread pointer to the active walk memo; each WalkMemoScope installs one and restores
 * the previous one on exit.
 */
#include "entities/f5/ltm/walk_memo.hpp"

namespace tolvek {
namespace {

thread_local WalkMemo* active_memo = nullptr;

}  // namespace

WalkMemo* active_walk_memo() { return active_memo; }

WalkMemoScope::WalkMemoScope(WalkMemo& memo) : previous_(active_memo) { active_memo = &memo; }

WalkMemoScope::~WalkMemoScope() { active_memo = previous_; }

}  // namespace tolvek
