import QtQuick
import Velmor

// A field of the settings page bound to its setting `key` in the page's
// controller: it starts from the stored text, hands every change back, and
// shows the text the controller holds when that changes (stored, or read
// again after another workstation's change).
Field {
    id: root

    required property SettingsController controller
    required property string key

    objectName: key
    text: controller.text(key)
    error: controller.errors[key] ?? ""
    onChanged: typed => root.controller.edit(root.key, typed)

    Connections {
        target: root.controller

        function onFieldsChanged() {
            root.text = root.controller.text(root.key)
        }
    }
}
