import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A white card barely lifted off the window, 5 units above and below.
Pane {
    Layout.topMargin: Theme.cardMargin
    Layout.bottomMargin: Theme.cardMargin
    padding: 16
    background: Item {
        // A one-unit shadow line under a hairline border: the low elevation.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: Theme.cardRadius
            color: "#14000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.cardRadius
            color: Theme.surface
            border.color: "#E3E6EB"
        }
    }
}
