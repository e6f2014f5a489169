/* A date and time in calendar fields. Plain C. */
#ifndef VORX_CALENDAR_TIME_H
#define VORX_CALENDAR_TIME_H

#include "vorx/types.h"

/* Local time, with the nine fields of the C library's `struct tm` and their meaning. */
typedef struct VORX_CALENDAR_TIME {
  int32_t second;
  int32_t minute;
  int32_t hour;
  int32_t day;            /* 1 to 31 */
  int32_t month;          /* 0 to 11 */
  int32_t year;           /* since 1900 */
  int32_t weekday;        /* 0 is Sunday */
  int32_t dayOfYear;      /* 0 to 365 */
  int32_t daylightSaving; /* positive: in effect; 0: not; negative: the time zone decides */
} VORX_CALENDAR_TIME;
VORX_ASSERT_SIZE(VORX_CALENDAR_TIME, 36);

#endif
