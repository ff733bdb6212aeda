import QtQuick
import Velmor

// A field of the settings page bound to its setting `key` in the page's
// controller: it starts from the stored text and hands every change back.
Field {
    id: root

    required property SettingsController controller
    required property string key

    objectName: key
    text: controller.text(key)
    error: controller.errors[key] ?? ""
    onChanged: typed => root.controller.edit(root.key, typed)
}
