// Runs the machine contract on the web machine, with the page's own screen, keys and sound.
import createContract from './veka_contract.js';
import { FileShelf } from '../site/file_shelf.js';
import { Keyboard } from '../site/keyboard.js';
import { machineBridge } from '../site/machine_bridge.js';
import { ScreenView } from '../site/screen_view.js';
import { VekaAudio } from '../site/veka_audio.js';

const $ = (id) => document.getElementById(id);

window.runContract = async () => {
  const audio = await VekaAudio.open();
  const view = new ScreenView({ canvas: $('canvas'), mirror: $('mirror'), surround: $('surround') });
  const lines = [];
  // The contract sends its keys here, as the page's key events would.
  const keyboard = new Keyboard();
  window.contractKeyboard = keyboard;
  const module = await createContract({
    vekaPage: machineBridge({ view, keyboard, shelf: new FileShelf(), audio: () => audio }),
    print: (text) => lines.push(text),
    printErr: (text) => lines.push(text),
  });
  const failed = await module.ccall('veka_contract_run', 'number', [], [], { async: true });
  $('report').textContent = lines.join('\n');
  return { failed, report: lines.join('\n'), hasSound: audio.hasSound };
};
