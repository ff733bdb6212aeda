import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A task of the site's planning, new or stored, in a dialog 440 units wide.
// Opened through AppUi: "Enregistrer" closes with the task as written (and
// marks a blank title), "Annuler", Escape or a click outside with nothing.
// What the fields become is TaskForm's business.
FormDialog {
    id: root

    // The task (a SiteTask).
    required property var task

    function save() {
        if (form.accept())
            root.done(form.task)
    }
    onSaveRequested: save()

    width: Math.min(440, areaWidth - 24)
    contentHeight: fields.implicitHeight
    title: form.title

    onOpened: nameField.forceActiveFocus()

    TaskForm {
        id: form
        task: root.task
    }

    ScrollView {
        id: scroller
        objectName: "taskFields"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: fields
            width: scroller.availableWidth
            spacing: 0

            Field {
                id: nameField
                objectName: "name"
                Layout.fillWidth: true
                label: "Tâche (ex. Tirage des câbles RDC)"
                error: form.nameError
                text: form.name
                onChanged: text => form.name = text
            }
            Field {
                objectName: "assignee"
                Layout.fillWidth: true
                label: "Responsable / équipe"
                text: form.assignee
                onChanged: text => form.assignee = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                DateField {
                    objectName: "start"
                    Layout.fillWidth: true
                    label: "Début"
                    clearable: true
                    value: form.start
                    onChanged: date => form.start = date
                }
                DateField {
                    objectName: "end"
                    Layout.fillWidth: true
                    label: "Fin"
                    clearable: true
                    value: form.end
                    onChanged: date => form.end = date
                }
            }
            CheckBox {
                objectName: "done"
                text: "Terminée"
                checked: form.done
                Material.accent: Theme.primary
                onToggled: form.done = checked
            }
        }
    }
}
