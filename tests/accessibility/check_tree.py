"""Reads the running window the way a screen reader does, over the desktop's accessibility bus, and
checks that every control has its role and name and can be pressed.

Run by accessibility_tree.sh, which starts the bus, a display and the program."""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import pyatspi

INTERACTIVE = {'push button', 'toggle button', 'check box', 'radio button', 'combo box', 'text',
               'password text', 'menu item'}


def application():
    # Up to 30 s: with the heaviest exports of the test run on both cores beside it, the window has
    # been seen to take longer than 10 s to come up on the virtual display.
    for _ in range(300):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == 'Lumen Publish':
                return app
        time.sleep(0.1)
    return None


def nodes(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def find(app, role, name):
    for node in nodes(app):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def press(node):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) in ('Press', 'press', 'click'):
            return actions.doAction(i)
    return False


def write_png(path, width, height):
    """A plain grey picture, written without any imaging library."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    rows = b''.join(b'\x00' + b'\x80\x80\x80' * width for _ in range(height))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(rows)))
        out.write(chunk(b'IEND', b''))


def wait_for(condition, seconds=5):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def second_start(program, app, failures):
    """Opening a picture with the program while it runs and shows a sheet: the second start ends
    with 0, the sheet stays, and the picture opens once the sheet is closed."""
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, 'foto.png')
        write_png(picture, 64, 48)
        try:
            second = subprocess.run([program, picture], timeout=20, capture_output=True,
                                    env=dict(os.environ, QT_QPA_PLATFORM='xcb'))
        except subprocess.TimeoutExpired:
            failures.append('a second start did not end')
            return
        if second.returncode != 0:
            failures.append(f'a second start ended with {second.returncode}: {second.stderr!r}')
            return
        if find(app, 'push button', 'Anlegen') is None:
            failures.append('the customer sheet closed when a file was handed over')
            return
        cancel = find(app, 'push button', 'Abbrechen')
        if cancel is None or not press(cancel):
            failures.append('"Abbrechen" cannot be pressed over the bus')
            return
        loaded = 'Bild geladen. Ausschnitt im Rahmen verschieben.'
        if not wait_for(lambda: any(n.name == loaded for n in nodes(app)), 10):
            failures.append('the handed-over picture did not open after the sheet closed')


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else None
    failures = []
    app = application()
    if app is None:
        print('the window never appeared on the accessibility bus')
        return 1

    expected = [
        ('check box', 'Instagram'),
        ('push button', 'Konten verbinden'),
        ('push button', 'Verbindungen neu prüfen'),
        ('radio button', 'Beitrag'),
        ('radio button', '9:16'),
        ('push button', 'Video oder Bild hier reinziehen'),
        ('push button', 'Vorschau'),
        ('push button', 'brightfin.studio öffnen'),
        ('combo box', None),
        ('push button', 'Speichern'),
        ('push button', 'Name und Profil-Schlüssel ändern'),
        ('push button', 'Neu'),
        ('push button', 'Import'),
        ('push button', 'Kunde löschen'),
        ('push button', 'brightfin.studio'),
        ('menu item', 'Neuer Kunde …'),
        ('menu item', 'Kunden importieren …'),
        ('menu item', 'Vorlage für Import sichern …'),
        ('menu item', 'Einstellungen …'),
    ]
    everything = list(nodes(app))
    for role, name in expected:
        if not any(n.getRoleName() == role and (name is None or n.name == name) for n in everything):
            failures.append(f'missing: {role} "{name}"')
    for node in everything:
        role = node.getRoleName()
        if role in INTERACTIVE and role not in ('text', 'password text') and not node.name:
            failures.append(f'a {role} without a name')

    # Pressing "Neu" through the bus opens the customer sheet with its fields.
    new = find(app, 'push button', 'Neu')
    if new is None or not press(new):
        failures.append('"Neu" cannot be pressed over the bus')
    else:
        deadline = time.time() + 5
        while time.time() < deadline and find(app, 'push button', 'Anlegen') is None:
            time.sleep(0.1)
        if find(app, 'push button', 'Anlegen') is None:
            failures.append('pressing "Neu" showed no customer sheet')
        elif not any(n.getRoleName() == 'text' and n.name == 'Name des Kunden' for n in nodes(app)):
            failures.append('the customer sheet\'s name field has no name')
        elif program:
            # Closes the customer sheet itself, with "Abbrechen".
            second_start(program, app, failures)
        cancel = find(app, 'push button', 'Abbrechen')
        if cancel is not None:
            press(cancel)

    # The settings sheet, opened from its menu item, names its three masked key fields.
    settings = find(app, 'menu item', 'Einstellungen …')
    if settings is None or not press(settings):
        failures.append('"Einstellungen …" cannot be pressed over the bus')
    else:
        wanted = ['API-Schlüssel', 'API Key der X-App', 'API Key Secret der X-App']
        deadline = time.time() + 5
        while time.time() < deadline and find(app, 'password text', wanted[-1]) is None:
            time.sleep(0.1)
        for name in wanted:
            if find(app, 'password text', name) is None:
                failures.append(f'the settings sheet has no password text "{name}"')
        cancel = find(app, 'push button', 'Abbrechen')
        if cancel is not None:
            press(cancel)
            wait_for(lambda: find(app, 'password text', wanted[0]) is None)

    # The history sheet, opened from its menu item: the customer filter, the search and the way out
    # have their roles and names.
    history = find(app, 'menu item', 'Verlauf …')
    if history is None or not press(history):
        failures.append('"Verlauf …" cannot be pressed over the bus')
    elif not wait_for(lambda: find(app, 'text', 'Text durchsuchen') is not None):
        failures.append('the history sheet has no search field named "Text durchsuchen"')
    else:
        for role, name in [('radio button', 'Alle Kunden'), ('push button', 'Fertig')]:
            if find(app, role, name) is None:
                failures.append(f'the history sheet has no {role} "{name}"')
        everything = list(nodes(app))
        for node in everything:
            if node.getRoleName() in INTERACTIVE and node.getRoleName() != 'text' and not node.name:
                failures.append(f'a {node.getRoleName()} without a name in the history sheet')
        all_customers = find(app, 'radio button', 'Alle Kunden')
        if all_customers is not None:
            press(all_customers)
            if not wait_for(lambda: all_customers.getState().contains(pyatspi.STATE_CHECKED)):
                failures.append('"Alle Kunden" cannot be chosen over the bus')

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
