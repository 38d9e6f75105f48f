/** How the source is read: the C and C++ of today, richly (`'fine'`, the default) or not (`'modern'`), or of 1998. */
export type Reading = 'fine' | 'modern' | 'classic';

/**
 * The options of a conversion: those of the program colorune, with the package's own defaults: the reading of
 * `'fine'`, UTF-8, the tab width 4; every flag left out is off.
 */
export interface Options {
  /** How the source is read (default `'fine'`): `-f`, `-m`, or neither. Not together with `modern` or `fine`. */
  reading?: Reading;
  /** `-l`: a line number at the start of every line. */
  lineNumbers?: boolean;
  /** `-p`: no `pre` element; spaces become `&nbsp;`, line feeds `<br>` and a line feed. */
  noPre?: boolean;
  /** `-t`: tabs expand to stops every `tabWidth` columns, a whole number from 1 to 99 (default 4); else a `RangeError`. */
  tabWidth?: number;
  /** Read every byte from 0x80 to 0xFF with the byte after it, as Shift_JIS is read (the program without `-u`). */
  shiftJis?: boolean;
  /** `-u`: read the bytes as UTF-8, as they are read unless `shiftJis` is given; `false` is `shiftJis: true`. */
  utf8?: boolean;
  /** `-m`: `true` is the reading `'modern'`, `false` the reading `'classic'`. */
  modern?: boolean;
  /** `-s`: the colours written into each tag, for pages without the style sheet (not with a `Markup` object). */
  style?: boolean;
  /** `-f`: rich highlighting: types, constants, numbers, function names, operators and escapes too; implies `modern`. */
  fine?: boolean;
  /**
   * `-c`: the markup the fragment is written in: colorune's own (the default), or the classes of the themes of
   * highlight.js, Pygments or Prism, or texts of your own; else a `RangeError` or `TypeError`.
   */
  markup?: MarkupName | Markup;
}

/** The markups built in. */
export type MarkupName = 'colorune' | 'hljs' | 'pygments' | 'prism';

/** The texts written before and after a part: each at most 256 bytes of UTF-8, written as they are. */
export type MarkupTexts = [open: string, close: string];

/**
 * A markup of your own: the markup built in under `base` (colorune's own by default) with the texts of the parts
 * given. In it no element crosses a line's end: one open at a line feed closes before it and opens again after it.
 */
export interface Markup {
  base?: MarkupName;
  /** The frame, and the frame without `pre` (`noPre`). */
  frame?: MarkupTexts;
  frameNoPre?: MarkupTexts;
  /** Around each whole line, after its number: empty in the markups built in. */
  line?: MarkupTexts;
  lineNumber?: MarkupTexts;
  keyword?: MarkupTexts;
  comment?: MarkupTexts;
  /** A string or character literal. */
  string?: MarkupTexts;
  directive?: MarkupTexts;
  type?: MarkupTexts;
  constant?: MarkupTexts;
  number?: MarkupTexts;
  function?: MarkupTexts;
  operator?: MarkupTexts;
  escape?: MarkupTexts;
  headerName?: MarkupTexts;
}

/** A rule of a colour theme: the scopes it selects (`"string"`, `"meta.preprocessor string"`) and their look. */
export interface ThemeRule {
  scope?: string | string[];
  settings: { foreground?: string; background?: string; fontStyle?: string };
}

/** A VS Code (TextMate) colour theme, as the `tm-themes` and `@shikijs/themes` packages hold them. */
export interface Theme {
  name?: string;
  type?: string;
  colors?: Record<string, string>;
  tokenColors?: ThemeRule[];
  settings?: ThemeRule[];
}

/**
 * The options of `toHtml`: those of `convert` but `utf8` and `shiftJis`, since a string is always read as UTF-8, and
 * a VS Code theme.
 */
export interface HtmlOptions extends Omit<Options, 'utf8' | 'shiftJis'> {
  /**
   * The colours of a VS Code theme, written into each element (not with `style`; `markup` may then give the frame,
   * the lines and the numbers alone).
   */
  theme?: Theme;
  /** Two themes: the light one's colours, and the dark one's as CSS variables (`--shiki-dark` ...) for the site's switch. */
  themes?: { light: Theme; dark: Theme };
}

/**
 * The fragment's bytes for the source's bytes, exactly what the program writes for them with the same options.
 * @throws TypeError when `bytes` is not a `Uint8Array`; RangeError for a bad `tabWidth` or `reading`; Error when out
 * of memory, or when WebAssembly may not run (a Content-Security-Policy without `'wasm-unsafe-eval'`).
 */
export declare function convert(bytes: Uint8Array, options?: Options): Uint8Array;

/**
 * The fragment for the text, read as UTF-8 (the program's `-u`), as a string.
 * @throws TypeError when `text` is not a string; RangeError for a bad `tabWidth` or `reading`; Error when out of
 * memory, or when WebAssembly may not run (a Content-Security-Policy without `'wasm-unsafe-eval'`).
 */
export declare function toHtml(text: string, options?: HtmlOptions): string;

/** The kinds of spans: the elements of colorune's own markup, and those of the rich reading. */
export type SpanKind = 'keyword' | 'comment' | 'string' | 'directive' | 'type' | 'constant' | 'number' | 'function' |
  'operator' | 'escape' | 'headerName';

/** An element as a part of the text: its kind, its first UTF-16 unit, and its length in UTF-16 units. */
export interface Span {
  kind: SpanKind;
  start: number;
  length: number;
}

/**
 * Every element of the text, read as UTF-8, as a span of it, in the order the elements end (an inner one before the
 * one it is in): for editors and the CSS Custom Highlight API. Of the options, those of the reading count.
 * @throws TypeError when `text` is not a string; Error when out of memory.
 */
export declare function spans(text: string, options?: HtmlOptions): Span[];

/** The version of the colorune library inside, whose output the package gives, such as "1.1.0". */
export declare const version: string;
