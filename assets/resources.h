// Resource identifiers shared by the resource script and the program.
#pragma once

#define IDI_APP 1

// Pictures, each stored decoded at 100, 150 and 200 % (resource types PX100, PX150, PX200).
#define IDR_LOGO         101  // 16 x 16 red monster face
#define IDR_SKIN         102  // 24 x 24 white T-shirt on maroon
#define IDR_NAV_HOME     110  // 60 x 60 feature buttons: white icon above white caption on maroon
#define IDR_NAV_VIDEO    111
#define IDR_NAV_DOWNLOAD 112
#define IDR_NAV_SKETCH   113
#define IDR_NAV_GALLERY  114
#define IDR_NAV_SHARE    115
#define IDR_NAV_LIVE     116
#define IDR_NAV_HELP     117
#define IDR_NAV_MORE     118
#define IDR_PS_MARK      120  // 100 x 100 white "Ps" on blue
#define IDR_TREE_IMAGES  121  // 80 x 15 strip of five 16 x 15 tree images
#define IDR_ACCOUNT      122  // 22 x 20 white account icon on maroon
#define IDR_PASSWORD     123  // 20 x 20 white password icon on maroon
