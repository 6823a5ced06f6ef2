#pragma once
// Which camera a character is seen through. The spelling of FirstVeiw is the name templates and
// vehicle seats use; keep it.

namespace corvel {

enum class PlayerViewType : int { FirstVeiw = 0, ThirdView = 1, FreeView = 2, None = 3 };

}  // namespace corvel
