// A minimal X11 client over the display's Unix socket: the connection set-up with the display's cookie and
// GetImage, enough to read a few pixels of the screen a thousand times a second, where a whole-screen capture
// by a tool takes about 100 ms. (Real clicks and keys come from xdotool, as in tab_keys.test.mjs.)
import { readFileSync } from "node:fs";
import { createConnection } from "node:net";

// The display's number from DISPLAY (":99", ":99.0", "unix:99").
function displayNumber(display) {
  const match = /:(\d+)(?:\.\d+)?$/.exec(display ?? "");
  if (!match) throw new Error(`no local X display in DISPLAY=${display}`);
  return match[1];
}

// The MIT-MAGIC-COOKIE-1 of `number` in the X authority file, or null when the server needs none.
function cookieFor(number) {
  const file = process.env.XAUTHORITY ?? (process.env.HOME ? `${process.env.HOME}/.Xauthority` : null);
  let bytes;
  try {
    bytes = readFileSync(file);
  } catch {
    return null;
  }
  let at = 0;
  const field = () => {
    const length = bytes.readUInt16BE(at + 0);
    const value = bytes.subarray(at + 2, at + 2 + length);
    at += 2 + length;
    return value;
  };
  while (at + 2 <= bytes.length) {
    at += 2;  // family
    field();  // address
    const entryNumber = field().toString("latin1");
    const name = field().toString("latin1");
    const data = field();
    if (name === "MIT-MAGIC-COOKIE-1" && (entryNumber === number || entryNumber === "")) return data;
  }
  return null;
}

const pad4 = (n) => (4 - (n % 4)) % 4;

export class XDisplay {
  static async open(display = process.env.DISPLAY) {
    const number = displayNumber(display);
    const socket = createConnection({ path: `/tmp/.X11-unix/X${number}` });
    await new Promise((resolve, reject) => {
      socket.once("connect", resolve);
      socket.once("error", reject);
    });
    socket.unref();  // the run ends when its flows do, whatever the display
    const x = new XDisplay(socket);
    await x.#setUp(cookieFor(number));
    return x;
  }

  #socket;
  #buffer = Buffer.alloc(0);
  #waiting = null;  // { need: (buffer) => bytes or 0, resolve }

  constructor(socket) {
    this.#socket = socket;
    socket.on("data", (chunk) => {
      this.#buffer = Buffer.concat([this.#buffer, chunk]);
      this.#deliver();
    });
  }

  #deliver() {
    if (!this.#waiting) return;
    // Events (first byte 2 and up, 32 bytes) come unasked, a MappingNotify say; once connected they are dropped.
    while (this.connected && this.#buffer.length >= 32 && this.#buffer[0] >= 2) this.#buffer = this.#buffer.subarray(32);
    const size = this.#waiting.need(this.#buffer);
    if (!size || this.#buffer.length < size) return;
    const message = this.#buffer.subarray(0, size);
    this.#buffer = this.#buffer.subarray(size);
    const { resolve } = this.#waiting;
    this.#waiting = null;
    resolve(message);
  }

  #receive(need) {
    return new Promise((resolve) => {
      this.#waiting = { need, resolve };
      this.#deliver();
    });
  }

  async #setUp(cookie) {
    const name = cookie ? Buffer.from("MIT-MAGIC-COOKIE-1", "latin1") : Buffer.alloc(0);
    const data = cookie ?? Buffer.alloc(0);
    const head = Buffer.alloc(12);
    head[0] = 0x6c;  // little-endian
    head.writeUInt16LE(11, 2);
    head.writeUInt16LE(0, 4);
    head.writeUInt16LE(name.length, 6);
    head.writeUInt16LE(data.length, 8);
    this.#socket.write(Buffer.concat([head, name, Buffer.alloc(pad4(name.length)), data, Buffer.alloc(pad4(data.length))]));
    const reply = await this.#receive((b) => (b.length >= 8 ? 8 + 4 * b.readUInt16LE(6) : 0));
    if (reply[0] !== 1) throw new Error(`X connection refused: ${reply.subarray(8, 8 + reply[1]).toString("latin1")}`);
    const vendorLength = reply.readUInt16LE(24);
    const formats = reply[29];
    const formatsAt = 40 + vendorLength + pad4(vendorLength);
    this.bitsPerPixel = {};
    for (let i = 0; i < formats; i++) this.bitsPerPixel[reply[formatsAt + 8 * i]] = reply[formatsAt + 8 * i + 1];
    const screen = formatsAt + 8 * formats;
    this.connected = true;
    this.root = reply.readUInt32LE(screen);
    this.width = reply.readUInt16LE(screen + 20);
    this.height = reply.readUInt16LE(screen + 22);
  }

  /** A rectangle of the root window: { width, height, at(col, row) → [r, g, b] } (a 24-bit TrueColor screen). */
  async image(x, y, width, height) {
    const request = Buffer.alloc(20);
    request[0] = 73;  // GetImage
    request[1] = 2;  // ZPixmap
    request.writeUInt16LE(5, 2);
    request.writeUInt32LE(this.root, 4);
    request.writeInt16LE(x, 8);
    request.writeInt16LE(y, 10);
    request.writeUInt16LE(width, 12);
    request.writeUInt16LE(height, 14);
    request.writeUInt32LE(0xffffffff, 16);
    const reply = await this.#ask(request, "GetImage");
    const bytesPerPixel = (this.bitsPerPixel[reply[1]] ?? 32) / 8;
    const stride = Math.ceil((width * bytesPerPixel) / 4) * 4;
    const at = (col, row) => {
      const i = 32 + row * stride + col * bytesPerPixel;
      return [reply[i + 2], reply[i + 1], reply[i]];  // blue, green, red in the server's byte order
    };
    return { width, height, at };
  }

  // Sends a request that has a reply and answers the reply (an X error throws).
  async #ask(request, what) {
    this.#socket.write(request);
    const reply = await this.#receive((b) => (b.length < 32 ? 0 : b[0] === 1 ? 32 + 4 * b.readUInt32LE(4) : 32));
    if (reply[0] !== 1) throw new Error(`${what} failed with X error ${reply[1]}`);
    return reply;
  }

  close() {
    this.#socket.destroy();
  }
}
