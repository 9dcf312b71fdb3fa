// Identifiers of the program's resource and of the form's controls. Read by
// the resource compiler as well, which sees only the manifest's identifier.
#pragma once

// The application manifest (CREATEPROCESS_MANIFEST_RESOURCE_ID).
#define PACHISIM_MANIFEST_RESOURCE_ID 1

#ifndef RC_INVOKED

namespace pachisim::app {

inline constexpr int kStartButtonId = 1000;

// Input fields, in reading order.
inline constexpr int kExchangeRateFieldId = 1001;
inline constexpr int kSpinRateFieldId = 1002;
inline constexpr int kBallsPerRoundFieldId = 1003;
inline constexpr int kSupportBallDeltaFieldId = 1004;
inline constexpr int kPlayHoursFieldId = 1005;
inline constexpr int kSavedBallsFieldId = 1006;
inline constexpr int kCarryOverFieldId = 1007;
inline constexpr int kDayCountFieldId = 1008;

// Result fields, in writing order.
inline constexpr int kLongestChainFieldId = 1009;
inline constexpr int kAveragePayoutFieldId = 1010;
inline constexpr int kBestWinFieldId = 1011;
inline constexpr int kAverageInvestmentFieldId = 1012;
inline constexpr int kMaxInvestmentFieldId = 1013;
inline constexpr int kAverageNetGainFieldId = 1014;

// The 28 labels take 1020 to 1047 in creation order; 1015 to 1019 are unused.
inline constexpr int kFirstLabelId = 1020;

}  // namespace pachisim::app

#endif
