// PlayerWindow: plays one tutorial in the Flash control; opened non-modal from the tutorial list.
#pragma once

#include <vector>

#include "ui/form_spec.h"

namespace ui {
class Form;
}

namespace app {

inline constexpr const char* kPlayerWindow = "PlayerWindow";

// PlayerWindow's controls by their form names.
namespace player_controls {
inline constexpr const char* kUpperLinkCover = "屏蔽视频外链原视频1";
inline constexpr const char* kAddressLabel = "播放地址";
inline constexpr const char* kLowerLinkCover = "屏蔽视频外链原视频";
inline constexpr const char* kAdCover = "屏蔽视频广告点击";
inline constexpr const char* kStartButton = "开始播放_超级按钮";
inline constexpr const char* kTitle = "播放窗口标题";
inline constexpr const char* kCloseButton = "自绘皮肤_关闭";
// Shown after the start button only where there is no Flash control.
inline constexpr const char* kNoControlNote = "无播放组件提示";
inline constexpr const char* kBrowserButton = "在浏览器中播放_超级按钮";
}  // namespace player_controls

// What the note says: why nothing plays, or that there is nothing to play.
inline constexpr const char* kNoControlText = "本机没有可用的 Flash 播放组件，无法在此窗口播放。";
inline constexpr const char* kNoAddressText = "这个教程没有播放地址。";

const ui::FormSpec& PlayerWindowForm();
std::vector<ui::HandlerSpec> PlayerWindowHandlers();
// Loads a new PlayerWindow without owner and shows it; nullptr when it could not be made.
ui::Form* OpenPlayerWindow();

}  // namespace app
