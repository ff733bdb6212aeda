#include "main.h"

void qml_register_types_Velmor();

namespace velmor {
void registerQmlTypes()
{
    qml_register_types_Velmor();
}
} // namespace velmor
