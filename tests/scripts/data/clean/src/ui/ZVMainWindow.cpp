#include <QMainWindow>
#include <QWidget>
#include "entities/document/ZVPartDoc.h"
