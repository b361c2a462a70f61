#include "display/ZVView.h"
#include <QWidget>
