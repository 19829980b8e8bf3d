#pragma once
// Sets of scripts with ranges (['a'..'z', '_'], [1..5]). Internal to the script module.

#include "engine/expr/value.h"

#include <span>

namespace engine::script::detail {

// The set (an array of its members) of (low, high) pairs; a single member is its own pair.
// Members are numbers or single characters. Throws expr::Error for other values and for sets
// of more than 65536 members.
expr::Value setFromRanges(std::span<const expr::Value> pairs);

} // namespace engine::script::detail
