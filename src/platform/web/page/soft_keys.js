// The keys on the page for a touch screen, which has no F1 or Escape of its own, and for a
// keyboard whose browser or system keeps some of VEKA's keys: every button is handed to the
// keyboard module as the key it stands for, so that a tapped key is the same record, under the
// same rules, as a pressed one. Letters and digits come from a field that brings up the
// device's own keyboard; a held button is the straight key.

// The buttons: label, the key's `key` and `code` as a keyboard reports them.
const kButtons = [
  ...Array.from({ length: 10 }, (_, i) => [`F${i + 1}`, `F${i + 1}`, `F${i + 1}`]),
  ['Esc', 'Escape', 'Escape'], ['⌫', 'Backspace', 'Backspace'], ['Enter', 'Enter', 'Enter'],
  ['←', 'ArrowLeft', 'ArrowLeft'], ['↑', 'ArrowUp', 'ArrowUp'], ['↓', 'ArrowDown', 'ArrowDown'],
  ['→', 'ArrowRight', 'ArrowRight'],
];
const kButtonNames = { '⌫': 'Backspace', '←': 'Left', '↑': 'Up', '↓': 'Down', '→': 'Right' };
const kStraightKey = { key: 'Alt', code: 'AltLeft' };
// Keys from the field that are no character: these go on as they are.
const kFieldKeys = new Set(['Enter', 'Backspace', 'Escape', 'Tab', 'ArrowLeft', 'ArrowUp', 'ArrowDown',
                            'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete']);

// A key event as the keyboard module reads it, for a key the page presses itself.
export function pressOf(key, code, { alt = false } = {}) {
  return { key, code, repeat: false, isComposing: false, shiftKey: false, ctrlKey: false, altKey: alt,
           metaKey: false };
}

export class SoftKeys {
  // `keyboard` is the page's Keyboard; `panel` the element the keys go into; `screen` the
  // element a tap on which is "any key"; `running()` tells whether the program takes keys.
  constructor({ keyboard, panel, screen, running }) {
    this.keyboard = keyboard;
    this.running = running;
    this.panel = panel;
    // A key clicked or tapped leaves the focus with the screen, so that the keyboard's next key
    // is VEKA's too; one pressed with the keyboard (Tab to it, then Enter) keeps it where it is.
    this.backToScreen = () => screen.focus({ preventScroll: true });
    for (const [label, key, code] of kButtons) {
      const button = this.button(label, kButtonNames[label] ?? label);
      button.addEventListener('click', (event) => {
        this.press(key, code);
        if (event.detail > 0) this.backToScreen();
      });
    }
    this.addStraightKey();
    this.addField();
    screen.addEventListener('pointerdown', (event) => {
      if (event.pointerType !== 'touch' || !this.running()) return;
      this.press(' ', 'Space');
    });
  }

  button(label, name) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', name);
    button.dataset.key = name;
    this.panel.appendChild(button);
    return button;
  }

  press(key, code) {
    if (!this.running()) return;
    this.keyboard.keyDown(pressOf(key, code));
  }

  // Sounds while held, as Alt does on a keyboard.
  addStraightKey() {
    const button = this.button('Straight key', 'Straight key (hold)');
    button.classList.add('straight-key');
    let held = false;
    const down = (event) => {
      event.preventDefault();
      if (held || !this.running()) return;
      held = true;
      button.setPointerCapture?.(event.pointerId);
      this.keyboard.keyDown(pressOf(kStraightKey.key, kStraightKey.code, { alt: true }));
    };
    const up = () => {
      if (!held) return;
      held = false;
      this.keyboard.keyUp(pressOf(kStraightKey.key, kStraightKey.code));
      this.backToScreen();
    };
    button.addEventListener('pointerdown', down);
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, up);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // A field that brings up the device's keyboard: what is typed into it goes on key by key, what
  // is pasted as a paste, and it is emptied again at once.
  addField() {
    const field = document.createElement('input');
    field.type = 'text';
    field.id = 'soft-type';
    field.autocomplete = 'off';
    field.autocapitalize = 'characters';
    field.spellcheck = false;
    field.placeholder = 'Type here';
    field.setAttribute('aria-label', 'Letters and digits for VEKA');
    field.addEventListener('keydown', (event) => {
      if (!kFieldKeys.has(event.key) && !/^F\d+$/.test(event.key)) return;
      if (this.running() && this.keyboard.keyDown(event)) event.preventDefault();
    });
    field.addEventListener('paste', (event) => {
      event.preventDefault();
      if (this.running()) this.keyboard.paste(event.clipboardData?.getData('text/plain') ?? '');
    });
    field.addEventListener('input', () => {
      const text = field.value;
      field.value = '';
      if (!this.running()) return;
      for (const character of text) this.keyboard.keyDown(pressOf(character, ''));
    });
    this.panel.appendChild(field);
  }
}
