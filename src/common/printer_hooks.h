// How a walk checks a printer's optional hooks. Each walk has a struct of
// flags, one for each optional hook, and each printer declares
//   static constexpr <the walk's hooks> hooks{.the_hook = true};
// naming the hooks it takes (a misspelt name does not compile). The walk's
// printer concept then asks, for each hook, that the printer has it exactly
// when it names it, so that a hook named but missing (or misspelt, or of
// the wrong form) and a hook present but not named are both refused when
// compiling, where a hook found by its presence alone would be skipped
// without a word.
#pragma once

namespace zudezuv {

// A hook that is `Named` in a printer's hooks is `Present` in it, and only
// then.
template <bool Named, bool Present>
concept HookNamedExactly = Named == Present;

} // namespace zudezuv
