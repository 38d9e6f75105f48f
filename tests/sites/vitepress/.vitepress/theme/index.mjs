// VitePress's theme, with colorune's style sheet.
import DefaultTheme from 'vitepress/theme';
import 'colorune/colorune.css';

export default DefaultTheme;
