// The Eleventy site of the README's setup: the plugin on Eleventy's
// markdown-it, Markdown not read as Liquid first (where "{{ }}" would break),
// and the style sheet copied beside the pages.
import colorune from 'colorune/markdown-it';

export default function (eleventyConfig) {
  eleventyConfig.amendLibrary('md', (md) => md.use(colorune));
  eleventyConfig.addPassthroughCopy({ 'node_modules/colorune/colorune.css': 'colorune.css' });
  return { markdownTemplateEngine: false };
}
