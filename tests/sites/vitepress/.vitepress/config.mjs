// The VitePress site of the README's setup: the plugin in markdown.config.
import colorune from 'colorune/markdown-it';

export default {
  title: 'colorune in VitePress',
  markdown: {
    config(md) {
      md.use(colorune);
    },
  },
};
