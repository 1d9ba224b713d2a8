#pragma once
#include <QString>

// The upload's success lines, as the board's "#@" brings them, and the hint after a write.
inline const QString kUpdateSuccess = "#@ Software Update to RQMxx succesfull!";
inline const QString kEepromSuccess = "#@ Eeprom upload to RQMxx succesfull!";
inline const QString kVerifyHint =
    "To verify: right-click Write EEP to compare the board with 2418.eep.";
