import type { HtmlOptions } from './index.mjs';

/**
 * The plugin's options: those of `toHtml` but `noPre` and `style`, with the same defaults, and its own.
 * `lineNumbers` numbers every fence but those marked `:no-line-numbers`; without it, `:line-numbers` numbers one.
 */
export interface MarkdownItOptions extends Omit<HtmlOptions, 'noPre' | 'style' | 'markup'> {
  /** `v-pre` on the fence's `pre`, so that Vue (VitePress) leaves the code's `{{ }}` alone (default true). */
  vPre?: boolean;
  /** The class added to the lines a fence marks with `{2,4-5}` (default `'highlighted'`, VitePress's). */
  markClass?: string;
  /** The markup the fences are written in (default `'colorune'`; not with a theme); Pygments' frame is a `div`. */
  markup?: 'colorune' | 'hljs' | 'pygments' | 'prism';
}

/** What the plugin needs of a markdown-it instance. */
export interface MarkdownItLike {
  options: { highlight?: ((code: string, language: string, attributes: string) => string) | null };
  renderer: { rules: { fence?: (...args: any[]) => string } };
}

/** `md.use(colorune, options)`: C and C++ fences highlighted by colorune, the others as before. */
declare function colorune(md: MarkdownItLike, options?: MarkdownItOptions): void;
export default colorune;
