/* Disc robots: a recorder is tied to the robot that feeds it discs. No robot driver ships with the
 * library, so no driver is listed and a burn runs as without robots. */
#ifndef VORX_ROBOTS_H
#define VORX_ROBOTS_H

#include "vorx/devices.h"
#include "vorx/types.h"

/* How the robot is reached. Any other value is taken as VORX_COMMNODE_COM. */
typedef enum VORX_COMMNODE_TYPE {
  VORX_COMMNODE_COM = 0, /* a COM port, shared with the other recorders tied to it */
  /* COM ports too, but a second tie of the same type and port opens a transport of its own */
  VORX_COMMNODE_COM_1 = 1,
  VORX_COMMNODE_COM_2 = 2,
  VORX_COMMNODE_TYPE_ANY_INT32 = 0x7FFFFFFF /* keeps the type as wide as the int a caller passes */
} VORX_COMMNODE_TYPE;

typedef enum VORXAPI_ROBO_ERROR {
  VORXAPI_ROBO_OK = 0,
  VORXAPI_ROBO_NO_DEVICE = 1
} VORXAPI_ROBO_ERROR;

/* Prints the label of the disc in the robot: 0 when it printed. */
typedef int32_t(VORX_CDECL* VORX_ROBO_LABEL_CALLBACK)(void* user_data);

#define VORX_ROBO_TEXT_SIZE 256

typedef struct VORX_ROBO_DRIVER_INFO {
  char name[VORX_ROBO_TEXT_SIZE]; /* system code page, terminated; empty when it has none */
  int32_t value;
  char text[VORX_ROBO_TEXT_SIZE];
} VORX_ROBO_DRIVER_INFO;
VORX_ASSERT_SIZE(VORX_ROBO_DRIVER_INFO, 516);

typedef struct VORX_ROBO_DRIVER_LIST {
  int32_t count;
  VORX_ROBO_DRIVER_INFO drivers[1]; /* `count` of them, and one spare */
} VORX_ROBO_DRIVER_LIST;
VORX_ASSERT_SIZE(VORX_ROBO_DRIVER_LIST, 520);

/* Ties the recorder to the robot that `driver` names, reached on COM port `port` (numbers above 99
 * are COM1). `label`, when not null, is called with `user_data` to print a disc's label. It
 * replaces the recorder's tie. A null device answers VORXAPI_ROBO_NO_DEVICE. */
VORX_API VORXAPI_ROBO_ERROR VorxAssociateRobo(VORX_DEVICE_HANDLE device, const VORX_WCHAR* driver,
                                              VORX_COMMNODE_TYPE type, int32_t port,
                                              VORX_ROBO_LABEL_CALLBACK label, void* user_data);

enum {
  VORX_ROBO_FLAG_MARKED = 0,       /* nonzero: the recorder takes part in the robot's job */
  VORX_ROBO_FLAG_ATTEMPT_LIMIT = 1 /* discs the robot may bring for one wait; 0 no limit; 5 */
};

/* Sets a VORX_ROBO_FLAG_ of the recorder's tie: 0 done, 1 no device or no tie, 2 no such flag. */
VORX_API int32_t VorxSetRoboFlag(VORX_DEVICE_HANDLE device, int32_t kind, int32_t value);

/* The robot drivers that can be named, or null without memory. Free it with VorxFreeMem. */
VORX_API VORX_ROBO_DRIVER_LIST* VorxGetAvailableRoboDrivers(void);

/* The dialog requests of robots, raised while the caller idles. Their answers are ignored, but for
 * VORX_DIALOG_ROBOT_MESSAGE: VORX_ANSWER_NO confirms the message. */
enum {
  VORX_DIALOG_ROBOT_MOVE_DISC = 25, /* data: VORX_ROBO_MOVE_DISC*; show it until its close */
  VORX_DIALOG_ROBOT_CLOSE = 26,     /* data: the number of a move-disc dialog to take down */
  VORX_DIALOG_ROBOT_MESSAGE = 27    /* data: VORX_ROBO_MESSAGE* */
};

/* Where a robot holds a disc. */
enum {
  VORX_ROBO_LOCATION_NONE = 0,
  VORX_ROBO_LOCATION_HIGHEST = 4 /* 1 to 4 are the robot's own places */
};

typedef struct VORX_ROBO_MOVE_DISC {
  int32_t dialog; /* from 1 */
  int32_t from;   /* VORX_ROBO_LOCATION_ values */
  int32_t to;
} VORX_ROBO_MOVE_DISC;
VORX_ASSERT_SIZE(VORX_ROBO_MOVE_DISC, 12);

typedef struct VORX_ROBO_MESSAGE {
  int32_t kind; /* 0 to 3 */
  const VORX_WCHAR* text;
} VORX_ROBO_MESSAGE;
VORX_ASSERT_SIZE(VORX_ROBO_MESSAGE, 8);

#endif
